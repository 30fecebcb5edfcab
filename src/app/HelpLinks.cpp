#include "app/HelpLinks.h"

#include "app/LinkFailureDialog.h"
#include "platform/UrlOpener.h"

#include <QCursor>
#include <QGuiApplication>
#include <memory>

namespace vantorel::HelpLinks {

namespace {

// The busy pointer while the desktop starts the application; taken back once, whichever of the
// application's start and the outcome comes first.
class StartingPointer {
public:
    StartingPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~StartingPointer() { end(); }
    StartingPointer(const StartingPointer&) = delete;
    StartingPointer& operator=(const StartingPointer&) = delete;

    void end()
    {
        if (std::exchange(m_shown, false)) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_shown = true;
};

} // namespace

QCoro::Task<> open(UrlOpener& opener, QString item, Url address, QPointer<QWidget> window)
{
    const auto pointer = std::make_shared<StartingPointer>();
    // Named, not a temporary inside co_await: GCC 12 mishandles those.
    UrlOpener::Started started = [pointer] { pointer->end(); };
    const auto opened = co_await opener.open(address, std::move(started));
    pointer->end();
    if (!opened) LinkFailureDialog::present(item, address, opened.error(), window);
}

} // namespace vantorel::HelpLinks
