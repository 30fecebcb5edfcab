#pragma once

#include <QByteArray>
#include <QString>

namespace vantorel {

// A long text kept small while nobody reads it: UTF-8, deflated when that saves room. Calendar
// notes run to kilobytes per item and most items lie outside the window the application reads,
// so a store keeps them like this and makes the text only for the items it hands out.
class CompactText {
public:
    CompactText() = default;
    // The text, deflated when that saves room.
    static CompactText from(const QString& text);
    // UTF-8 as read (invalid sequences become U+FFFD when the text is made), not yet deflated:
    // for a reader that learns only later whether the text is kept.
    static CompactText plain(QByteArray utf8);

    // Deflates the text when that saves room and it is not deflated yet.
    void compact();
    QString text() const;
    bool operator==(const CompactText&) const = default;

private:
    QByteArray m_bytes; // UTF-8, or deflated UTF-8 when m_deflated
    bool m_deflated = false;
};

} // namespace vantorel
