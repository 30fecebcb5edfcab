#pragma once

#include "FakeThemeDialogs.h"
#include "SettingsFixture.h"
#include "settings/PreferencesView.h"
#include "settings/SettingsForm.h"
#include "support/FakeCrashReporter.h"
#include "support/FakeKeyGrabber.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeSystemHandoff.h"
#include "support/KitPalette.h"
#include "support/ModelHarness.h"

#include <QApplication>
#include <QSignalSpy>
#include <memory>

namespace vantorel::test {

// The settings window's content over the real model, its stores over in-memory settings, with
// doubles only at the platform's edges: the key-grab layer, the keyboard, the login item.
class SettingsWindowFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        keyGrabber = &grabber;
        // A few keys where a standard keyboard has them (X key code -> stored code).
        keyboard.codes = { { xP, keyP }, { xN, keyN }, { xK, keyK }, { xEscape, 53 }, { xSpace, 49 }, { xQ, 12 } };
        keyboard.typed = { { xP, "p" }, { xN, "n" }, { xK, "k" }, { xQ, "q" } };
    }
    void TearDown() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelFixture::TearDown();
    }

    PreferencesView& open(const QString& tag = QStringLiteral("general"))
    {
        if (!app) launch();
        writes = std::make_unique<QSignalSpy>(&defaults, &UserDefaults::changed);
        view = std::make_unique<PreferencesView>(app->model, defaults, tag,
            services(app->calendar));
        view->openWindow = [this](const QString& id) { opened.append(id); };
        view->resize(PreferencesView::idealContentSize);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    // The model's services, and doubles of the desktop's.
    PreferencesView::Services services(CalendarService& calendar)
    {
        return { calendar, app->classifier, app->chimeNotifications, clock(), opener, prefs, device, themeDialogs,
            crashReporter, keyboard, handoff };
    }

    template <typename T> T* find(const QString& name) const { return view->findChild<T*>(name); }

    // Saves the view drawn light and dark, or in one of them.
    void shoot(const QString& name, QSize size = PreferencesView::idealContentSize)
    {
        SettingsFixture::shoot(view.get(), name, size);
    }
    void shoot(const QString& name, QSize size, bool dark) { SettingsFixture::shoot(view.get(), name, size, dark); }

    static constexpr quint32 xP = 33, xN = 57, xK = 45, xQ = 24, xEscape = 9, xSpace = 65;
    static constexpr quint32 keyP = 0x23, keyN = 0x2D, keyK = 0x28;

    FakeKeyGrabber grabber;
    FakeKeyboardLayout keyboard;
    FakeThemeDialogs themeDialogs;
    FakeCrashReporter crashReporter;
    testing::FakeSystemHandoff handoff;
    std::unique_ptr<PreferencesView> view;
    std::unique_ptr<QSignalSpy> writes;
    QStringList opened;
};

} // namespace vantorel::test
