#pragma once

#include <QString>
#include <QStringList>

namespace vantorel::test {

// The notes of the `n`th invitation sent by one video-meeting tool: about 3 KB, every one made
// from the same template and of the same length, differing only in the meeting's number, pass
// code and links. A calendar fed by such a tool holds thousands of them.
inline QString invitationNotes(int n)
{
    const auto digits = [](quint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); };
    const quint64 mixed = (quint64(n) * 2654435761u) % 1'000'000'000u;
    const QString meeting = u'8' + digits(quint64(n) % 1'000'000'000u, 9) + digits(mixed % 10, 1);
    const QString spaced = meeting.left(3) + u' ' + meeting.mid(3, 4) + u' ' + meeting.mid(7);
    const QString code = digits(mixed % 1'000'000u, 6);
    QString token;
    for (quint64 v = mixed * 7919u + quint64(n), i = 0; i < 32; ++i, v = v * 6364136223846793005u + 1442695040888963407u)
        token += QChar(u"abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"[(v >> 33) % 57]);
    const QString link = u"https://zoom.us/j/"_qs + meeting + u"?pwd="_qs + token;
    QStringList lines {
        u"────────────────────────────────────────"_qs,
        u"Dana Example is inviting you to a scheduled meeting."_qs,
        QString(),
        u"Join the meeting"_qs,
        link,
        QString(),
        u"Meeting ID: "_qs + spaced,
        u"Passcode: "_qs + code,
        QString(),
        u"---"_qs,
        QString(),
        u"One tap mobile"_qs,
        u"+15555550100,,"_qs + meeting + u"#,,,,*"_qs + code + u"# US"_qs,
        u"+15555550101,,"_qs + meeting + u"#,,,,*"_qs + code + u"# US (New York)"_qs,
        QString(),
        u"---"_qs,
        QString(),
        u"Dial by your location"_qs,
    };
    const char* const places[] = { "US (New York)", "US (Washington DC)", "US (Chicago)", "US (Houston)",
        "US (San Jose)", "US (Tacoma)", "US (Denver)", "US (Miami)", "Canada (Toronto)", "Canada (Vancouver)",
        "Germany", "France", "United Kingdom", "Ireland", "Netherlands", "Belgium", "Switzerland", "Austria",
        "Spain", "Italy", "Sweden", "Norway", "Denmark", "Poland", "Australia", "New Zealand", "Japan",
        "Singapore", "India", "Brazil" };
    int line = 102;
    for (const char* place : places)
        lines.append(u"• +1 555 555 0"_qs + QString::number(line++) + u' ' + QString::fromUtf8(place));
    lines += {
        QString(),
        u"Meeting ID: "_qs + spaced,
        u"Passcode: "_qs + code,
        QString(),
        u"Find your local number: https://zoom.us/u/"_qs + token.left(10),
        QString(),
        u"---"_qs,
        QString(),
        u"Join by SIP"_qs,
        u"• "_qs + meeting + u"@sip.zoom.us"_qs,
        QString(),
        u"Join by H.323"_qs,
        u"• 192.0.2.10 (US West)"_qs,
        u"• 192.0.2.11 (US East)"_qs,
        u"• 198.51.100.20 (Europe)"_qs,
        u"Meeting ID: "_qs + spaced,
        u"Passcode: "_qs + code,
        QString(),
        u"────────────────────────────────────────"_qs,
        u"Please do not edit this section of the description. This event has been created from the "
        u"meeting tool's calendar integration; changes made to the meeting in this event may be lost "
        u"the next time the organizer updates it. Recordings and transcripts of this meeting may be "
        u"shared with its participants according to the organizer's settings. By joining, you agree to "
        u"the terms of service and the privacy statement of the meeting provider, which say how the "
        u"information you share is handled and how long it is kept."_qs,
        u"────────────────────────────────────────"_qs,
    };
    return lines.join(u'\n');
}

} // namespace vantorel::test
