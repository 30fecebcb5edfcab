#pragma once

#include "platform/Fallible.h"
#include "platform/LanguageModel.h"

namespace vantorel {

// Linux offers no system language model: the system has none to offer, so the keyword rules
// decide.
class UnavailableLanguageModel final : public LanguageModel {
public:
    bool systemSupported() const override { return false; }
    Availability availability() const override { return Availability::other; }
    QCoro::Task<Fallible<QJsonObject>> respond(LanguageModelRequest request) override;
};

} // namespace vantorel
