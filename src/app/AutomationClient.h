#pragma once

#include "app/CommandLine.h"

#include <QDBusConnection>
#include <QTextStream>
#include <functional>

namespace vantorel {

// The command-line verbs: each calls the running application's automation service, starting the
// application first when its name is not on the bus. One that runs with other settings than the
// command's is left alone. Each failure says what happened and what to do.
class AutomationClient {
public:
    struct Options {
        QDBusConnection bus;
        // Starts the application; false when it could not be started.
        std::function<bool()> startApplication;
        // How long to wait for a started application to take its name, and for an answer.
        int startTimeoutMs = 30000;
        int callTimeoutMs = 30000;
        // The command's settings folder; empty: any running application's is taken.
        QString settingsFolder;
    };

    explicit AutomationClient(Options options);

    // Runs a Pause, Resume or Remind command; prints one line saying what it did to `out`, or a
    // failure's sentence to `err`. Returns the exit status.
    int run(const CommandLine::Command& command, QTextStream& out, QTextStream& err);

private:
    enum class Reach { reachable, notStarted, notOnTheBus };
    // Whether the application's name has an owner, or can be given one by the bus.
    Reach reach();

    Options m_options;
};

} // namespace vantorel
