#pragma once

#include "sources/CloudAPIError.h"

#include <QString>
#include <optional>

namespace vantorel {

// Why a request to the web service gave no usable reply.
struct CloudRequestFailure {
    enum class Kind {
        authenticationRequired, // an authenticated request with nobody signed in; nothing was sent
        identity, // the identity client could not give a token
        transport, // no reply: network, timeout, refused redirect, oversized body
        badServerResponse, // the peer did not answer with HTTP
        api, // a reply outside 200 to 299: see `api`
        decoding, // the reply body is not the expected record
    };
    Kind kind = Kind::transport;
    QString description;
    std::optional<CloudAPIError> api;

    // What callers show: the service's message for `api`, otherwise the description.
    QString localizedDescription() const { return api ? api->errorDescription() : description; }

    static CloudRequestFailure fromAPI(CloudAPIError error);
    static CloudRequestFailure decodingFailed();

    bool operator==(const CloudRequestFailure&) const = default;
};

} // namespace vantorel
