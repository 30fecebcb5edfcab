// Decoding the web service's replies. The first byte picks the reply, the rest is its body.
// Whatever decodes must decode the same way again from the same body, and a failure's message
// stays within its length and says something unless the server sent an empty one.
#include "sources/AccountResponse.h"
#include "sources/CalendarProvidersResponse.h"
#include "sources/CalendarResponse.h"
#include "sources/CloudAPIClient.h"
#include "sources/CloudAPIError.h"
#include "engine/AlertOccurrence.h"
#include "engine/Text.h"

#include "FuzzSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdint>

using namespace vantorel;
using vantorel::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        if (const auto reply = AccountResponse::decoded(body)) check(AccountResponse::decoded(body) == reply);
        break;
    case 1:
        if (const auto reply = CalendarProvidersResponse::decoded(body))
            check(CalendarProvidersResponse::decoded(body) == reply);
        break;
    case 2:
        if (const auto reply = CalendarResponse::decoded(body)) {
            check(CalendarResponse::decoded(body) == reply);
            // Each event as the account shows it: an occurrence that survives its own stored form.
            static const QTimeZone zone("Europe/Berlin");
            for (const CloudEvent& event : reply->events)
                if (const auto occurrence = event.occurrence(QStringLiteral("user-1"), 9, zone, {}))
                    check(AlertOccurrence::fromJson(occurrence->toJson()) == occurrence);
        }
        break;
    default: {
        const int status = 400 + data[0] % 200;
        const QString message = CloudAPIClient::failureMessage(status, body);
        // Empty only when the server's own message was: an empty text, or texts that join to none.
        if (message.isEmpty()) check(QJsonDocument::fromJson(body).object().contains(u"message"));
        check(Text::characterCount(message) <= CloudAPIError::maximumMessageCharacters);
        break;
    }
    }
    return 0;
}
