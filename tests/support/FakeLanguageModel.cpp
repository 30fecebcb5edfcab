/*
 * Serves language-model requests from a queue of open entries, each shared by the waiting
 * coroutine, the list m_open and any pending timer. An answer comes from the responder one
 * event-loop turn later, or from answerOldest, which goes oldest first. Either path removes the
 * entry before finishing it, so an entry is answered at most once.
 */
#include "support/FakeLanguageModel.h"

#include <QJsonDocument>
#include <QTimer>
#include <coroutine>

namespace vantorel {

struct FakeLanguageModel::Open {
    std::optional<Answer> answer;
    std::coroutine_handle<> waiter;

    // Stores the answer, then resumes the coroutine only if it has already suspended; otherwise
    // await_ready sees the answer.
    void finish(const Answer& a)
    {
        answer = a;
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

struct FakeLanguageModel::Awaiter {
    std::shared_ptr<Open> open;
    bool await_ready() const noexcept { return open->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { open->waiter = h; }
    Answer await_resume() const { return *open->answer; }
};

FakeLanguageModel::~FakeLanguageModel()
{
    // Each still-open request fails, so no coroutine stays suspended after the double is gone.
    while (!m_open.isEmpty())
        answerOldest(failure(QStringLiteral("The model went away.")));
}

QCoro::Task<FakeLanguageModel::Answer> FakeLanguageModel::respond(LanguageModelRequest request)
{
    m_requests.append(request);
    auto open = std::make_shared<Open>();
    m_open.append(open);
    if (responder) {
        if (std::optional<Answer> answer = responder(request)) {
            QTimer::singleShot(0, this, [this, open, a = *answer] {
                // If answerOldest already took this entry, removeOne fails and the queued answer
                // is dropped.
                if (m_open.removeOne(open)) open->finish(a);
            });
        }
    }
    // Named, not a temporary: g++ 12 mishandles temporaries inside co_await expressions.
    Awaiter awaiter { open };
    Answer answer = co_await awaiter;
    co_return answer;
}

void FakeLanguageModel::answerOldest(const Answer& answer)
{
    if (m_open.isEmpty()) return;
    m_open.takeFirst()->finish(answer);
}

QStringList FakeLanguageModel::requestedTitles() const
{
    QStringList titles;
    for (const LanguageModelRequest& r : m_requests)
        titles.append(promptMember(r.prompt, QStringLiteral("title")));
    return titles;
}

FakeLanguageModel::Answer FakeLanguageModel::grade(AlertPriority priority)
{
    return gradeText(rawValue(priority));
}

FakeLanguageModel::Answer FakeLanguageModel::gradeText(const QString& text)
{
    return QJsonObject { { "purpose", "a test" }, { "priority", text } };
}

FakeLanguageModel::Answer FakeLanguageModel::failure(const QString& description)
{
    return std::unexpected(description);
}

QString FakeLanguageModel::promptMember(const QByteArray& prompt, const QString& member)
{
    // A prompt that is not a JSON object, or lacks the member, gives an empty string.
    return QJsonDocument::fromJson(prompt).object().value(member).toString();
}

} // namespace vantorel
