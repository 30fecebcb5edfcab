#pragma once

#include "platform/Fallible.h"
#include "platform/LanguageModel.h"

namespace vantorel {

// Linux offers no system language model: always unavailable, so the keyword rules decide.
class UnavailableLanguageModel final : public LanguageModel {
public:
    bool systemSupported() const override { return true; }
    Availability availability() const override { return Availability::other; }
    QCoro::Task<Fallible<QJsonObject>> respond(LanguageModelRequest request) override;
};

} // namespace vantorel
