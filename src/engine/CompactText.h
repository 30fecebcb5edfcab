#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

namespace vantorel {

// A long text kept small while nobody reads it: UTF-8, deflated when that saves room. Calendar
// notes run to kilobytes per item and most items lie outside the window the application reads,
// so a store keeps them like this and hands them out as they are kept: the occurrences made of
// one item share its bytes, and the text is made only where it is read.
class CompactText {
public:
    CompactText() = default;
    // The text, deflated when that saves room.
    static CompactText from(const QString& text);
    // UTF-8 as read (invalid sequences become U+FFFD), not yet deflated: for a reader that learns
    // only later whether the text is kept.
    static CompactText plain(QByteArray utf8);

    // Deflates the text when that saves room and it is not deflated yet.
    void compact();
    QString text() const;
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // Whether the two hold the very same bytes, not copies of them.
    bool isSharedWith(const CompactText& other) const { return m_bytes.isSharedWith(other.m_bytes); }

    // The same text, however each is kept.
    bool operator==(const CompactText& other) const;
    // Of the UTF-8 length alone: equal texts hash alike without either being inflated.
    friend size_t qHash(const CompactText& text, size_t seed = 0) { return ::qHash(text.utf8Size(), seed); }

private:
    bool isDeflated() const;
    qsizetype utf8Size() const;
    QByteArray utf8() const;

    // Valid UTF-8, or a byte that never begins UTF-8 followed by the deflated UTF-8 in the form
    // qUncompress reads: one array, so that an absent text costs no more than an absent QString.
    QByteArray m_bytes;
};

} // namespace vantorel
