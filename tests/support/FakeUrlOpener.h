#pragma once

#include "platform/UrlOpener.h"

#include <QObject>
#include <QStringList>

namespace vantorel::test {

// Opens nothing: records each address and answers `result` (with `failure` as the reason when it
// is false), at once or, while `hold` is set, when the test calls `release`. Meanwhile
// `startApplication` tells the caller that the application is at work.
class FakeUrlOpener final : public QObject, public UrlOpener {
    Q_OBJECT
public:
    QCoro::Task<Fallible<>> open(Url url, Started started = {}) override;

    void release(bool opened) { emit released(opened); }
    void startApplication()
    {
        if (m_started) std::exchange(m_started, nullptr)();
    }

    QStringList opened;
    bool result = true;
    QString failure = QStringLiteral("No application was found for it.");
    bool hold = false;

signals:
    void released(bool opened);

private:
    Started m_started;
};

} // namespace vantorel::test
