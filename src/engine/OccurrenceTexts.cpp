#include "engine/OccurrenceTexts.h"

#include "engine/Text.h"

#include <QTextBoundaryFinder>

namespace vantorel {

namespace {

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

// Below U+0300 (ASCII and the Latin letters) no code point joins its neighbours into one
// character, so two such units always have a boundary between them, except CR LF.
bool isSimple(QChar c)
{
    return c.unicode() < 0x300;
}

bool certainBoundary(QChar before, QChar after)
{
    return isSimple(before) && isSimple(after) && !(before == u'\r' && after == u'\n');
}

} // namespace

QString OccurrenceTexts::normalized(const QString& text, bool caseSensitive)
{
    return caseSensitive ? Text::composed(text) : Text::caseFolded(text);
}

OccurrenceTexts::Characters::Characters(const QString& text, bool caseSensitive)
{
    m_buffer.reserve(text.size());
    m_ends.reserve(text.size());
    // Simple characters are split by hand, ASCII ones folded by hand too; only the stretches
    // around other characters go through the boundary finder, which is far slower.
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto single = [&](qsizetype k) {
        return isSimple(text[k]) && (k + 1 == n || certainBoundary(text[k], text[k + 1]));
    };
    while (i < n) {
        if (single(i) && !isAscii(text[i])) {
            appendNormalized(QStringView(text).sliced(i, 1), caseSensitive);
            ++i;
            continue;
        }
        if (single(i)) {
            qsizetype k = i + 1;
            while (k < n && isAscii(text[k]) && single(k))
                ++k;
            const qsizetype base = m_buffer.size();
            m_buffer.append(QStringView(text).sliced(i, k - i));
            if (!caseSensitive) {
                QChar* out = m_buffer.data() + base;
                for (qsizetype j = 0; j < k - i; ++j)
                    if (out[j] >= u'A' && out[j] <= u'Z') out[j] = QChar(out[j].unicode() + 32);
            }
            const qsizetype firstEnd = m_ends.size();
            m_ends.resize(firstEnd + (k - i));
            for (qsizetype j = 0; j < k - i; ++j)
                m_ends[firstEnd + j] = base + j + 1;
            i = k;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && !certainBoundary(text[end - 1], text[end]))
            ++end;
        appendSegmented(QStringView(text).sliced(i, end - i), caseSensitive);
        i = end;
    }
}

void OccurrenceTexts::Characters::appendSegmented(QStringView stretch, bool caseSensitive)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch.data(), stretch.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        appendNormalized(stretch.sliced(start, end - start), caseSensitive);
        start = end;
    }
}

void OccurrenceTexts::Characters::appendNormalized(QStringView character, bool caseSensitive)
{
    const QString form = normalized(character.toString(), caseSensitive);
    // Full folding may turn one character into several ("ß" into "ss", "ﬃ" into "ffi"): they
    // count as the characters of the folded text, as in the pattern that spells them out.
    if (form.size() <= character.size() || form.size() == 1) {
        m_buffer.append(form);
        m_ends.append(m_buffer.size());
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, form.data(), form.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        m_buffer.append(QStringView(form).sliced(start, end - start));
        m_ends.append(m_buffer.size());
        start = end;
    }
}

const QString& OccurrenceTexts::whole(Field field, bool caseSensitive)
{
    auto& cached = m_whole[slot(field, caseSensitive)];
    if (!cached) cached = normalized(raw(field), caseSensitive);
    return *cached;
}

const OccurrenceTexts::Characters& OccurrenceTexts::characters(Field field, bool caseSensitive)
{
    auto& cached = m_characters[slot(field, caseSensitive)];
    if (!cached) cached.emplace(raw(field), caseSensitive);
    return *cached;
}

} // namespace vantorel
