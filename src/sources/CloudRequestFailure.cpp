/*
 * Builds the two failures that come from data: one that carries the service's error with its
 * message, and one for a reply body that did not decode.
 */
#include "sources/CloudRequestFailure.h"

namespace vantorel {

CloudRequestFailure CloudRequestFailure::fromAPI(CloudAPIError error)
{
    QString description = error.message;
    return { Kind::api, std::move(description), std::move(error) };
}

CloudRequestFailure CloudRequestFailure::decodingFailed()
{
    return { Kind::decoding,
        QStringLiteral("The data couldn’t be read because it isn’t in the correct format."), std::nullopt };
}

} // namespace vantorel
