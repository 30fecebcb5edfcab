#pragma once

#include "app/CommandLine.h"

#include <QDBusConnection>
#include <QTextStream>
#include <functional>
#include <optional>

namespace vantorel {

// The command-line verbs: each calls the running application's automation service, starting the
// application first when its name is not on the bus. One that runs with other settings than the
// command's is left alone, and none is started for settings another process holds. Each failure
// says what happened and what to do.
//
// A call that gets no answer may still make its change: the application may be busy with
// something else and come to it later. The command then waits for the application to answer
// again (it handles calls in order, so the change is decided by then) and reads the settings to
// tell whether the change is there; it never advises repeating a change that may still be made.
class AutomationClient {
public:
    struct Options {
        QDBusConnection bus;
        // Why there is no bus to connect to, when `bus` is not connected for want of an address.
        QString noBusReason;
        // Starts the application; false when it could not be started.
        std::function<bool()> startApplication;
        // How long to wait for a started application to take its name, and for an answer.
        int startTimeoutMs = 30000;
        int callTimeoutMs = 30000;
        // How long to wait, after a call that got no answer, for the application to answer again.
        int recoveryTimeoutMs = 30000;
        // The command's settings folder; empty: any running application's is taken.
        QString settingsFolder;
        // This session's launch socket: an application that holds the settings folder listens
        // there when it runs in this session.
        QString launchSocket;
    };

    explicit AutomationClient(Options options);

    // Runs a Pause, Resume or Remind command; prints one line saying what it did to `out`, or a
    // failure's sentence to `err`. Returns the exit status.
    int run(const CommandLine::Command& command, QTextStream& out, QTextStream& err);

private:
    enum class Reach { reachable, notStarted, notOnTheBus, heldElsewhere };
    // Whether the application's name has an owner, or can be given one by the bus.
    Reach reach();

    // What the settings show of a command's change.
    struct Snapshot {
        std::optional<double> pausedUntil;
        qsizetype matchingReminders = 0;
    };
    // The settings in the command's folder as they stand, read only.
    Snapshot snapshot(const CommandLine::Command& command) const;
    // Whether the name's owner is gone, or another one than `owner` (when known) holds it.
    bool ended(const QString& owner);
    enum class Silence { answered, ended, silent };
    // Waits, up to the recovery time, until the application that holds the name answers a call.
    Silence awaitAnswer(const QString& owner);
    // After a change's call got no answer: what became of it. `remindersBefore`: how many
    // reminders like the one asked for the settings held before the call.
    int afterNoAnswer(const CommandLine::Command& command, const QString& owner, qsizetype remindersBefore,
        double calledAt, QTextStream& out, QTextStream& err);

    Options m_options;
};

} // namespace vantorel
