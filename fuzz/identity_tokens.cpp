// The identity service's tokens and configuration. The input is read three ways: as an ID
// token's text, as the claims inside a well-formed token, and as the client's configuration.
// Accepted claims always name a user; an accepted configuration only ever sends tokens over
// https to a plain address.
#include "platform/linux/OAuthIdentityClient.h"

#include "FuzzSupport.h"

#include <cstdint>

using namespace vantorel;
using vantorel::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto claims = OAuthIdentityClient::claims(QString::fromUtf8(bytes))) check(!claims->uid.isEmpty());

    const QByteArray payload = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString token = QStringLiteral("eyJhbGciOiJSUzI1NiJ9.") + QString::fromLatin1(payload) + QStringLiteral(".c2ln");
    if (const auto claims = OAuthIdentityClient::claims(token)) {
        check(!claims->uid.isEmpty());
        check(OAuthIdentityClient::claims(token) == claims);
    }

    if (const auto configuration = OAuthIdentityClient::Configuration::parse(bytes)) {
        const QUrl& endpoint = configuration->tokenEndpoint;
        check(endpoint.isValid() && endpoint.scheme() == u"https" && !endpoint.host().isEmpty());
        check(endpoint.userInfo().isEmpty() && !endpoint.hasFragment());
        check(!configuration->clientID.isEmpty());
    }
    return 0;
}
