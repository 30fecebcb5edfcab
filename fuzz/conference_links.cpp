// Meeting-link discovery over arbitrary text, custom domains and custom patterns. Input: the
// text, then domain lines and pattern lines, separated by NUL bytes; an odd first byte reads the
// text as raw UTF-16, so unpaired surrogates reach the scanner too.
#include "engine/ConferenceLinks.h"
#include "engine/ConferenceURLPattern.h"
#include "platform/LinkDetector.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>

using namespace vantorel;

namespace {

QString readText(const QByteArray& bytes, bool utf16)
{
    if (!utf16) return QString::fromUtf8(bytes);
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool utf16 = data[0] & 1;
    const QList<QByteArray> parts
        = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\0');
    const QString text = readText(parts.value(0), utf16);
    const QString domainLines = QString::fromUtf8(parts.value(1));
    const QString patternLines = QString::fromUtf8(parts.value(2));
    const std::optional<Url> direct = Url::parse(QString::fromUtf8(parts.value(3)));

    const QStringList domains = ConferenceLinks::customDomains(domainLines);
    const QStringList patterns = ConferenceLinks::customPatterns(patternLines);
    for (const QString& d : domains)
        check(ConferenceLinks::normalizedDomain(d) == d);
    for (const QString& p : patterns)
        check(ConferenceLinks::normalizedPattern(p) == p);

    const QList<Url> found = LinkDetector::links(text, ConferenceLinks::maximumDetectedLinks);
    check(found.size() <= ConferenceLinks::maximumDetectedLinks);

    const QList<Url> links = ConferenceLinks::allURLs(direct, text, domains, patterns, LinkDetector::links);
    check(links.size() <= ConferenceLinks::maximumDetectedLinks + 1);
    for (const Url& link : links) {
        check(ConferenceLinks::safeMeetingURL(link).has_value());
        check(link.text().toUtf8().size() <= ConferenceLinks::maximumURLBytes);
    }
    check(ConferenceLinks::uniqueSafeURLs(links) == links);

    // Every line as a pattern against every link found, recognised or not.
    for (const QString& line : patternLines.split(u'\n').mid(0, 8))
        if (const auto pattern = ConferenceURLPattern::parse(line))
            for (const Url& url : found.mid(0, 16))
                (void)pattern->matches(url);
    return 0;
}
