// Every test program runs inside one QApplication (offscreen in CI), so widgets, timers
// and event loops behave as in the application.
#include "support/LogCapture.h"
#include "support/Unprivileged.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

int main(int argc, char** argv)
{
    // A child that runs a test as an unprivileged user becomes that user before anything starts.
    vantorel::test::Unprivileged::becomeAskedUser();
    // Code that reaches for the user's own settings finds an empty folder, never the settings of
    // whoever runs the tests. Child tests keep the folder their parent gives them, and make none:
    // a death test's child ends without removing what it made.
    std::optional<QTemporaryDir> configuration;
    if (qEnvironmentVariableIsEmpty("VANTOREL_TEST_RUN")) {
        qputenv("VANTOREL_TEST_RUN", "1");
        configuration.emplace();
        if (configuration->isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration->path()));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Faults the application logs are expected in many tests; a test that checks them says so.
    vantorel::test::LogCapture::silenceApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
