#pragma once

#include "platform/UrlOpener.h"

#include <QObject>
#include <QStringList>

namespace vantorel::test {

// Opens nothing: records each address and answers `result` (with `failure` as the reason when it
// is false), at once or, while `hold` is set, when the test calls `release`.
class FakeUrlOpener final : public QObject, public UrlOpener {
    Q_OBJECT
public:
    QCoro::Task<Fallible<>> open(Url url) override;

    void release(bool opened) { emit released(opened); }

    QStringList opened;
    bool result = true;
    QString failure = QStringLiteral("No application was found for it.");
    bool hold = false;

signals:
    void released(bool opened);
};

} // namespace vantorel::test
