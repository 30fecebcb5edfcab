#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace vantorel::CommandLine {

// Start the application (or hand `arguments` to the running one): sign-in redirects, and the
// toolkit's own options that a desktop may pass.
struct Launch {
    QStringList arguments;
};
struct Help { };
struct Version { };
// A command line that means nothing: `message` says why.
struct UsageError {
    QString message;
};
// `vantorel pause [MINUTES]`, 1 to 1440 minutes; anything else is a usage error.
struct Pause {
    qint64 minutes = 60;
};
struct Resume { };
// `vantorel remind TITLE --at WHEN`: a title that is not empty, and `when` an ISO 8601 date and
// time with an offset (whether it lies in the future is the running application's to say).
struct Remind {
    QString title;
    QString when;
};

using Command = std::variant<Launch, Help, Version, UsageError, Pause, Resume, Remind>;

// `arguments` without the program's name.
Command parse(const QStringList& arguments);

QString helpText();
QString versionText();
// One line for standard error, in the one form every message there takes:
// "vantorel: <message>", ending the line.
QString errorLine(const QString& message);

// Why a launch or a command ends when Vantorel already runs in the session with the settings in
// `folder` (as the running one names it: shown bounded and printable).
QString otherFolderSentence(const QString& folder);
// Why a launch ends when the Vantorel that runs could not be reached; `why`, when it was known at
// once (its launch socket cannot be made), shown printable.
QString unreachableSentence(const QString& why);
// Why a command ends when a Vantorel out of its reach (another session, another bus) holds the
// settings in `folder`.
QString elsewhereSentence(const QString& folder);

// Exit statuses.
inline constexpr int success = 0;
inline constexpr int actionFailed = 1;
inline constexpr int usage = 2;

} // namespace vantorel::CommandLine
