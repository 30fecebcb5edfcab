#pragma once

#include "engine/AlertPriority.h"
#include "platform/Fallible.h"
#include "platform/LanguageModel.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vantorel {

// A language model the test drives. Every request is recorded. The responder, when set, decides
// the answer of a request, which then arrives on the next turn of the event loop; a request it
// leaves unanswered (or every request, without a responder) stalls until the test answers it.
// Requests still open when the double goes away fail, so no task is left waiting.
class FakeLanguageModel final : public QObject, public LanguageModel {
public:
    using Answer = Fallible<QJsonObject>;
    using Responder = std::function<std::optional<Answer>(const LanguageModelRequest&)>;

    ~FakeLanguageModel() override;

    bool supported = true;
    Availability modelAvailability = Availability::available;
    Responder responder;

    bool systemSupported() const override { return supported; }
    Availability availability() const override { return modelAvailability; }
    QCoro::Task<Answer> respond(LanguageModelRequest request) override;

    const QList<LanguageModelRequest>& requests() const { return m_requests; }
    // The titles of the recorded requests, read back from their prompts.
    QStringList requestedTitles() const;
    qsizetype openCount() const { return m_open.size(); }
    // Answers the oldest open request.
    void answerOldest(const Answer& answer);

    // A generated record carrying the grade.
    static Answer grade(AlertPriority priority);
    static Answer gradeText(const QString& text);
    static Answer failure(const QString& description = QStringLiteral("The model failed."));
    // The member of a prompt's JSON object.
    static QString promptMember(const QByteArray& prompt, const QString& member);

private:
    struct Open;
    struct Awaiter;
    QList<LanguageModelRequest> m_requests;
    QList<std::shared_ptr<Open>> m_open;
};

} // namespace vantorel
