#pragma once

#include "platform/UrlOpener.h"

#include <QString>
#include <chrono>

namespace vantorel {

// Opens addresses with the desktop's opener program (xdg-open) and reads its exit status: 0 means
// an application took the address. An opener still running after `patience` has started the
// application in the foreground, which counts as opened; it is left to finish on its own.
class XdgUrlOpener final : public UrlOpener {
public:
    explicit XdgUrlOpener(QString program = QStringLiteral("xdg-open"),
        std::chrono::milliseconds patience = std::chrono::seconds(5));

    QCoro::Task<bool> open(Url url) override;

private:
    QString m_program;
    std::chrono::milliseconds m_patience;
};

} // namespace vantorel
