#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace vantorel {

// Where the text's lines end, as libical splits a string: after a line feed, or, past the
// text's last line feed, after a carriage return (files written with those alone).
class LineEnds {
public:
    explicit LineEnds(QByteArrayView text)
        : m_text(text)
        , m_lastLineFeed(text.lastIndexOf('\n'))
    {
    }

    // Just past the break of the line that begins at `at`; the text's end when it has none.
    qsizetype after(qsizetype at) const;
    // The break that a line beginning at `at` may be given without changing where the others end.
    QByteArrayView breakAt(qsizetype at) const { return at <= m_lastLineFeed ? "\r\n" : "\r"; }

private:
    QByteArrayView m_text;
    qsizetype m_lastLineFeed;
};

// The content lines of a calendar text exactly as libical's reader makes them: each with the
// lines folded into it and its break. Every reader of calendar text goes through it, so that
// none sees a line the parser does not.
//
// libical folds a line that begins with a space or a tab into the one before only while that one,
// as it holds it, is longer than its line feed alone: after an empty line ended by a line feed
// (or by a carriage return alone, which it is handed as a line feed) a line that begins with a
// blank begins a line of its own. Folding takes the line feed and one carriage return before it
// off the end of what it holds, and adds the next line without its first character.
class ContentLines {
public:
    explicit ContentLines(QByteArrayView text)
        : m_text(text)
        , m_ends(text)
    {
    }

    // The text libical's reader sees: after a UTF-8 byte order mark, up to the first NUL.
    static QByteArrayView readable(const QByteArray& text);
    // Where a content line's values begin: after its first colon outside a quoted parameter value.
    static std::optional<qsizetype> valuesStart(QByteArrayView line);

    bool next();

    qsizetype begin() const { return m_begin; }
    qsizetype end() const { return m_end; }
    QByteArrayView line() const { return m_text.sliced(m_begin, m_end - m_begin); }
    const LineEnds& ends() const { return m_ends; }
    // Whether lines are folded into it.
    bool folded() const { return m_firstEnd < m_end; }

    // The name before the first ':' or ';' of the line as the parser reads it (without the white
    // space that ends it), or nothing on a line that has neither (the parser skips such a line).
    std::optional<QByteArray> name() const;

    // Where the line's values begin in the text.
    std::optional<qsizetype> valuesBegin() const
    {
        const auto begin = valuesStart(line());
        return begin ? std::optional(m_begin + *begin) : std::nullopt;
    }

    // The line as the parser reads it: its folds taken out, its break left off. A line without
    // folds is not copied: it refers to the text.
    QByteArray unfolded() const;

private:
    QByteArrayView m_text;
    LineEnds m_ends;
    qsizetype m_begin = 0;
    qsizetype m_firstEnd = 0; // past the break of the line's first part
    qsizetype m_end = 0;
};

} // namespace vantorel
