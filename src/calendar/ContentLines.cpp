#include "calendar/ContentLines.h"

#include <algorithm>
#include <cstring>

namespace vantorel {

namespace {

// The UTF-8 byte order mark some writers put first; libical's own reader skips it.
constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

qsizetype LineEnds::after(qsizetype at) const
{
    const char mark = at <= m_lastLineFeed ? '\n' : '\r';
    const void* found = std::memchr(m_text.data() + at, mark, size_t(m_text.size() - at));
    return found ? static_cast<const char*>(found) - m_text.data() + 1 : m_text.size();
}

QByteArrayView ContentLines::readable(const QByteArray& text)
{
    QByteArrayView view(text);
    if (view.startsWith(byteOrderMark)) view = view.sliced(byteOrderMark.size());
    if (const void* nul = std::memchr(view.data(), 0, size_t(view.size())))
        view = view.first(static_cast<const char*>(nul) - view.data());
    return view;
}

std::optional<qsizetype> ContentLines::valuesStart(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i + 1;
    }
    return std::nullopt;
}

bool ContentLines::next()
{
    m_begin = m_end;
    if (m_begin >= m_text.size()) return false;
    m_end = m_firstEnd = m_ends.after(m_begin);
    // What libical holds of the line so far, as far as folding asks: its length, and how many
    // carriage returns stand before the line feed that ends it. A line ended by a line feed or a
    // carriage return is held ending in a line feed; only the text's last line has no break.
    const auto hasBreak = [this](qsizetype pieceEnd) {
        return pieceEnd > m_begin && (m_text[pieceEnd - 1] == '\n' || m_text[pieceEnd - 1] == '\r');
    };
    const auto returnsBefore = [this](qsizetype from, qsizetype pieceEnd) {
        qsizetype count = 0;
        for (qsizetype at = pieceEnd - 2; at >= from && m_text[at] == '\r'; --at)
            ++count;
        return count;
    };
    qsizetype held = m_firstEnd - m_begin;
    qsizetype returns = returnsBefore(m_begin, m_firstEnd);
    while (m_end < m_text.size() && isBlank(m_text[m_end]) && held > 1) {
        const qsizetype from = m_end;
        m_end = m_ends.after(from);
        // The line feed goes, and a carriage return before it; the next line comes without its blank.
        held -= 1;
        if (returns > 0) {
            held -= 1;
            returns -= 1;
        }
        const qsizetype added = m_end - from - 1;
        held += added;
        if (!hasBreak(m_end)) break; // the text's last line
        const qsizetype addedReturns = returnsBefore(from + 1, m_end);
        returns = addedReturns == added - 1 ? returns + addedReturns : addedReturns;
    }
    return true;
}

std::optional<QByteArray> ContentLines::name() const
{
    // libical drops the white space that ends a name ("RRULE :FREQ=DAILY" names a rule).
    const auto nameEnd = [](QByteArrayView line) -> std::optional<qsizetype> {
        const auto at = std::ranges::find_if(line, [](char c) { return c == ':' || c == ';'; });
        if (at == line.end()) return std::nullopt;
        qsizetype end = at - line.begin();
        while (end > 0 && std::strchr(" \t\n\v\f\r", line[end - 1]) && line[end - 1] != '\0')
            --end;
        return end;
    };
    const QByteArrayView first = m_text.sliced(m_begin, m_firstEnd - m_begin);
    if (const auto end = nameEnd(first)) return QByteArray::fromRawData(first.data(), *end);
    if (!folded()) return std::nullopt;
    // A name folded (no writer's): looked for with the folds taken out.
    const QByteArray whole = unfolded();
    if (const auto end = nameEnd(whole)) return whole.first(*end);
    return std::nullopt;
}

QByteArray ContentLines::unfolded() const
{
    // The line feed that ends what is held, and a carriage return before it.
    const auto dropBreak = [](auto& held) {
        if (!held.endsWith('\n')) return;
        held.chop(1);
        if (held.endsWith('\r')) held.chop(1);
    };
    if (!folded()) {
        QByteArrayView whole = m_text.sliced(m_begin, m_end - m_begin);
        if (whole.endsWith('\r') && !whole.endsWith("\r\n"))
            whole.chop(1); // a carriage return alone, held as a line feed
        else
            dropBreak(whole);
        return QByteArray::fromRawData(whole.data(), whole.size());
    }
    // Built as libical builds it: a line ended by a carriage return alone is held ending in a
    // line feed, and each fold takes the break off what is held before it adds the next line.
    QByteArray out;
    out.reserve(m_end - m_begin);
    for (qsizetype at = m_begin; at < m_end;) {
        const qsizetype next = m_ends.after(at);
        if (at > m_begin) {
            dropBreak(out);
            ++at; // the fold's space or tab
        }
        const QByteArrayView piece = m_text.sliced(at, next - at);
        out += piece;
        if (piece.endsWith('\r')) out.back() = '\n';
        at = next;
    }
    dropBreak(out);
    return out;
}

} // namespace vantorel
