/*
 * Supplies one shared unavailable model as the system default; each request completes with an
 * error message instead of a response.
 */
#include "platform/linux/UnavailableLanguageModel.h"

namespace vantorel {

LanguageModel& LanguageModel::systemDefault()
{
    static UnavailableLanguageModel model;
    return model;
}

QCoro::Task<Fallible<QJsonObject>> UnavailableLanguageModel::respond(LanguageModelRequest)
{
    co_return std::unexpected(QStringLiteral("No on-device language model is available."));
}

} // namespace vantorel
