// Pictures of whole alerts, written into the build folder (tests/alert/screenshots) for people to
// look at: every tone at every priority, and one alert on glass and solid, light and dark, with
// and without a custom theme, at two screen sizes.
#include "OverlayPictureFixture.h"
#include "alert/JoinFailureDialog.h"
#include "engine/AlertThemeDefinition.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Fixture whose tests each build an alert panel from OverlayPictureFixture, grab its picture and
// save it under a name; every test writes the settings it needs into defaults before building a
// panel.
class OverlayPictures : public OverlayPictureFixture {
protected:
    // Builds the panel for the alert at the given size, passing pending and openingLink through to
    // panel, then grabs its picture and saves it as name; callers leave pending at 0 unless they
    // picture a themed matrix entry.
    void shoot(const AlertOccurrence& alert, QSize size, const QString& name, qint64 pending = 0, bool openingLink = false)
    {
        auto shown = panel(alert, size, pending, openingLink);
        save(picture(*shown), name);
    }
};

TEST_F(OverlayPictures, EveryToneAtEveryPriority)
{
    // One picture per tone and priority pair, named by the two raw values joined with a dash, all
    // at 1920 by 1080.
    for (AlertTone tone : allAlertTones)
        for (AlertPriority priority : allAlertPriorities) {
            // Urgent and informational alerts are pictured on the dark appearance and the other
            // priorities on light, so the set shows both schemes without doubling its size.
            defaults.setString(QStringLiteral("alertAppearance"),
                priority == AlertPriority::urgent || priority == AlertPriority::informational
                    ? QStringLiteral("dark")
                    : QStringLiteral("light"));
            shoot(sample(tone, priority), QSize(1920, 1080), QStringLiteral("%1-%2").arg(rawValue(tone), rawValue(priority)));
        }
}

// While the desktop starts the meeting's application the join controls wait.
TEST_F(OverlayPictures, AMeetingLinkOpening)
{
    // Each appearance gets one picture with openingLink true and pending 0, named
    // "opening-link-light" and "opening-link-dark".
    for (const char* appearance : { "light", "dark" }) {
        defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(appearance));
        shoot(sample(AlertTone::upcoming, AlertPriority::timeSensitive), QSize(1280, 800),
            QStringLiteral("opening-link-") + QString::fromLatin1(appearance), 0, true);
    }
}

// One of the user's own reminders: Dismiss is the primary button, its text white on the accent.
TEST_F(OverlayPictures, APrimaryDismiss)
{
    // The sample reminder's id and title are replaced so the panel shows it as one of the user's
    // own reminders.
    AlertOccurrence own = sample(AlertTone::reminder, AlertPriority::gentle);
    own.id = QStringLiteral("custom:5D2A");
    own.title = QStringLiteral("Call the bank before noon");
    for (const char* appearance : { "light", "dark" }) {
        defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(appearance));
        shoot(own, QSize(1280, 800), QStringLiteral("own-reminder-") + QString::fromLatin1(appearance));
    }
}

// A join whose application quit with an error: the dialog says why and holds the link to copy.
TEST_F(OverlayPictures, AJoinThatFailed)
{
    // With this error as the join answer, clicking the join button opens the failure dialog
    // instead of joining.
    joinAnswer = std::unexpected(QStringLiteral("Stand-in failnow quit with an error."));
    for (const char* appearance : { "light", "dark" }) {
        defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(appearance));
        auto shown = panel(sample(AlertTone::startingNow, AlertPriority::timeSensitive), QSize(1280, 800));
        // The panel must be shown and exposed before the click, and the dialog exposed before it
        // is grabbed; a missing dialog stops the test here rather than dereferencing null.
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        shown->findChild<QPushButton*>(QStringLiteral("joinButton"))->click();
        auto* dialog = shown->findChild<JoinFailureDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The dialog's own grab is painted centred over the panel's picture, clipped to the
        // dialog's mask. For example, a 1280 by 800 picture and a 400 by 200 dialog put its corner
        // at (440, 300).
        QImage image = picture(*shown);
        QPainter painter(&image);
        const QPoint corner((image.width() - dialog->width()) / 2, (image.height() - dialog->height()) / 2);
        painter.setClipRegion(dialog->mask().translated(corner));
        painter.drawImage(corner, dialog->grab().toImage());
        painter.end();
        save(image, QStringLiteral("join-failed-") + QString::fromLatin1(appearance));
        dialog->close();
    }
}

TEST_F(OverlayPictures, SurfacesSchemesThemesAndSizes)
{
    // The first preset themes every themed entry of the matrix below.
    const AlertThemeDefinition theme = AlertThemeDefinition::presets().first();
    // There are 2 sizes, 2 surfaces, 2 appearances and 2 theme flags, which makes 16 combinations;
    // the themed dark ones are skipped, leaving 12 pictures.
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) })
        for (const char* surface : { "glass", "solid" })
            for (const char* appearance : { "light", "dark" })
                for (bool themed : { false, true }) {
                    if (themed && QByteArray(appearance) == "dark") continue; // a theme brings its own scheme
                    defaults.setString(QStringLiteral("alertSurface"), QString::fromLatin1(surface));
                    defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(appearance));
                    defaults.setBool(QStringLiteral("customAlertThemeEnabled"), themed);
                    // The theme data is written even when the theme is off; if encoding fails, an
                    // empty byte array is stored.
                    defaults.setData(
                        QStringLiteral("alertThemeData"), theme.encoded().value_or(QByteArray()));
                    // Names read like "1920x1080-glass-light", or "1920x1080-glass-light-theme-"
                    // plus the lower-cased theme name; themed entries pass a pending count of 2.
                    shoot(sample(AlertTone::upcoming, AlertPriority::timeSensitive), size,
                        QStringLiteral("%1x%2-%3-%4%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(QString::fromLatin1(surface), QString::fromLatin1(appearance),
                                themed ? QStringLiteral("-theme-") + theme.name.toLower() : QString()),
                        themed ? 2 : 0);
                }
    // Each preset is then pictured once on glass with the theme on. alertAppearance is not written
    // here, so it keeps the last value the loops above set, which is dark.
    for (const AlertThemeDefinition& preset : AlertThemeDefinition::presets()) {
        defaults.setString(QStringLiteral("alertSurface"), QStringLiteral("glass"));
        defaults.setBool(QStringLiteral("customAlertThemeEnabled"), true);
        defaults.setData(QStringLiteral("alertThemeData"), preset.encoded().value_or(QByteArray()));
        shoot(sample(AlertTone::reminder, AlertPriority::gentle), QSize(1280, 800),
            QStringLiteral("theme-") + preset.name.toLower());
    }
}

} // namespace
} // namespace vantorel::test
