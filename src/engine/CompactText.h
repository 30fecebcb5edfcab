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

    // The same text, however each is kept. Texts of different digests differ without either
    // being inflated; a deflated text is inflated only to confirm a match with a copy kept
    // otherwise.
    bool operator==(const CompactText& other) const;
    // Of the text's digest: equal texts hash alike without either being inflated, and texts
    // made from one template (notes of invitations, all of one length) spread over the table.
    friend size_t qHash(const CompactText& text, size_t seed = 0) { return ::qHash(text.digest(), seed); }

private:
    bool isDeflated() const;
    qsizetype utf8Size() const;
    // A hash of the UTF-8, kept with deflated bytes and worked out from plain ones; keyed for
    // this process, so that crafted notes cannot be made to collide.
    quint64 digest() const;
    QByteArray utf8() const;

    // Valid UTF-8, or a byte that never begins UTF-8 followed by the digest and the deflated
    // UTF-8 in the form qUncompress reads: one array, so that an absent text costs no more than
    // an absent QString.
    QByteArray m_bytes;
};

} // namespace vantorel
