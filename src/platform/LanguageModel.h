#pragma once

#include "platform/Fallible.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <expected>
#include <qcoro/qcorotask.h>

namespace vantorel {

// One structured request: a fresh session with `instructions` answers `prompt` with one JSON
// object of `schema`. Nothing of an earlier request is carried into a later one.
struct LanguageModelRequest {
    QString instructions;
    QByteArray prompt;
    QJsonObject schema;
    bool includeSchemaInPrompt = true;
    // Greedy sampling: the same prompt always gives the same answer.
    bool greedy = true;

    bool operator==(const LanguageModelRequest&) const = default;
};

// The system's on-device language model, where the system offers one.
class LanguageModel {
public:
    enum class Availability {
        available,
        deviceNotEligible,
        // The system has a model but keeps it switched off for applications.
        modelNotEnabled,
        modelNotReady,
        other
    };

    virtual ~LanguageModel() = default;

    // The model of this system; lives as long as the process.
    static LanguageModel& systemDefault();

    // False when the system is too old to offer a model at all.
    virtual bool systemSupported() const = 0;
    virtual Availability availability() const = 0;
    // The generated object, or the failure's description. Resumes on the main thread.
    virtual QCoro::Task<Fallible<QJsonObject>> respond(LanguageModelRequest request) = 0;
};

} // namespace vantorel
