// The content lines every reader of calendar text sees must be the lines libical's parser reads:
// one that sees a line the parser does not (or misses one it reads) lets a quick look at a file
// disagree with its parse.
#include "calendar/ContentLines.h"

#include <QByteArray>
#include <QList>
#include <cstring>
#include <gtest/gtest.h>
#include <libical/ical.h>

using namespace vantorel;

namespace {

// The text handed to libical's line reader as the application hands it: line by line, a line
// ended by a carriage return alone (past the last line feed) handed as ended by a line feed, at
// most `size - 1` bytes at a time.
struct Handing {
    QByteArray text;
    qsizetype at = 0;
    qsizetype lineEnd = 0;

    static char* next(char* out, size_t size, void* data)
    {
        auto* h = static_cast<Handing*>(data);
        if (h->at == h->text.size() || size < 2) return nullptr;
        if (h->lineEnd == h->at) {
            const qsizetype lastLineFeed = h->text.lastIndexOf('\n');
            const qsizetype mark = h->text.indexOf(h->at <= lastLineFeed ? '\n' : '\r', h->at);
            h->lineEnd = mark < 0 ? h->text.size() : mark + 1;
        }
        const size_t length = std::min(size_t(h->lineEnd - h->at), size - 1);
        std::memcpy(out, h->text.constData() + h->at, length);
        out[length] = '\0';
        h->at += qsizetype(length);
        if (h->at == h->lineEnd && out[length - 1] == '\r') out[length - 1] = '\n';
        return out;
    }
};

// Whether libical skips the line as blank.
bool blank(const QByteArray& line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

// The lines libical's parser reads of the text, blank ones left out.
QList<QByteArray> libicalLines(const QByteArray& text)
{
    Handing handing { text };
    icalparser* parser = icalparser_new();
    icalparser_set_gen_data(parser, &handing);
    QList<QByteArray> lines;
    while (char* line = icalparser_get_line(parser, &Handing::next)) {
        const QByteArray read(line);
        icalmemory_free_buffer(line);
        if (!blank(read)) lines.append(read);
    }
    icalparser_free(parser);
    return lines;
}

// The same from ContentLines, with the white space libical drops from a line's end (all but its
// first character).
QList<QByteArray> contentLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    ContentLines reader(ContentLines::readable(text));
    while (reader.next()) {
        QByteArray line = reader.unfolded();
        line.detach();
        while (line.size() > 1 && std::strchr(" \t\n\v\f\r", line.back())) line.chop(1);
        if (!blank(line)) lines.append(line);
    }
    return lines;
}

QByteArray shown(QByteArray text)
{
    return text.replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t");
}

} // namespace

// Every text of up to six pieces: names and values, blanks that may begin a fold, each kind of
// break, and a line longer than libical reads at once.
TEST(ContentLines, AreTheLinesLibicalsParserReads)
{
    const QList<QByteArray> pieces { "N:v", " ", "\t", "\r", "\n", "\r\n", QByteArray(90, 'L') };
    QList<qsizetype> choice;
    qsizetype differing = 0;
    for (qsizetype length = 1; length <= 6; ++length) {
        choice.fill(0, length);
        for (;;) {
            QByteArray text;
            for (const qsizetype c : std::as_const(choice))
                text += pieces[c];
            const auto expected = libicalLines(text);
            const auto read = contentLines(text);
            if (read != expected && ++differing <= 5) {
                ADD_FAILURE() << "\"" << shown(text).toStdString() << "\": "
                              << shown(read.join('|')).toStdString() << " against libical's "
                              << shown(expected.join('|')).toStdString();
            }
            qsizetype i = 0;
            while (i < length && ++choice[i] == pieces.size())
                choice[i++] = 0;
            if (i == length) break;
        }
    }
    EXPECT_EQ(differing, 0);
}

// The name of a line as the parser takes it, and the values' start.
TEST(ContentLines, NamesEndAsTheParsersDo)
{
    const struct {
        const char* text;
        std::optional<QByteArray> name;
    } rows[] = {
        { "RRULE:FREQ=DAILY\r\n", "RRULE" },
        { "RRULE :FREQ=DAILY\r\n", "RRULE" },
        { "RRULE\t;X=1:FREQ=DAILY\r\n", "RRULE" },
        { "RR\r\n ULE:FREQ=DAILY\r\n", "RRULE" },
        { "no name here\r\n", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ContentLines lines(row.text);
        ASSERT_TRUE(lines.next());
        EXPECT_EQ(lines.name(), row.name);
    }
}
