/*
 * Turns the program's arguments into one Command and words the text printed for the user. `parse`
 * picks a case by the first argument. Help, version, pause, resume and remind each check the
 * arguments after it. Any other first argument must be sign-in redirect links or the toolkit's own
 * options, which are passed on as a launch. Text taken from the command line, or named by a
 * running instance, is cut and made printable before a message shows it.
 */
#include "app/CommandLine.h"

#include "app/AlertIntents.h"
#include "engine/Text.h"

#include <QCoreApplication>

namespace vantorel::CommandLine {

namespace {

// Options of the toolkit that take a value, and those that stand alone; a desktop or a session
// manager may start the application with them.
const QStringList toolkitOptionsWithValue { QStringLiteral("-platform"), QStringLiteral("-display"),
    QStringLiteral("-style"), QStringLiteral("-session") };
const QStringList toolkitFlags { QStringLiteral("-reverse") };

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

UsageError unknownOption(const QString& option)
{
    return { QStringLiteral("unknown option %1").arg(quoted(option)) };
}

// Base 10 only; fails on any text that is not a whole decimal number or does not fit in 64 bits.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// Outside input shown back to the user: bounded, and without control characters.
QString shown(const QString& text)
{
    // Cuts to the first 80 UTF-16 units, then makes them printable. The ellipsis depends on the
    // input's length, so 100 units show as 80 units plus "…".
    const QString out = Text::printable(QStringView(text).left(80));
    return quoted(text.size() > 80 ? out + QStringLiteral("\u2026") : out);
}

Command parsePause(const QStringList& rest)
{
    // No argument at all means the default pause length.
    if (rest.isEmpty()) return Pause { AlertIntents::defaultPauseMinutes };
    if (rest.size() > 1) return UsageError { QStringLiteral("pause takes at most one number of minutes") };
    const QString& text = rest.first();
    // A negative number is a number here, not an option.
    if (text.startsWith(u"--") || (text.startsWith(u'-') && !wholeNumber(text))) return unknownOption(text);
    const auto minutes = wholeNumber(text);
    // The range check covers "0", "-5" and anything above the maximum, and all of them get the
    // same message with the input shown bounded.
    if (!minutes || *minutes < 1 || *minutes > AlertIntents::maximumPauseMinutes)
        return UsageError { QStringLiteral("pause %1: MINUTES is a whole number from 1 to 1440, such as \"pause 30\"")
                .arg(shown(text)) };
    return Pause { *minutes };
}

Command parseRemind(const QStringList& rest)
{
    std::optional<QString> title;
    std::optional<QString> when;
    // After "--", every argument counts as a title, even one that starts with a dash, so a title
    // such as "-draft" can still be given.
    bool optionsEnded = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& argument = rest.at(i);
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == u"--at") {
            // "--at" as the last argument has no value to take.
            if (i + 1 >= rest.size()) return UsageError { QStringLiteral("--at needs a date and time") };
            if (when) return UsageError { QStringLiteral("--at is given twice") };
            // The next argument is taken as the value whatever it looks like, and is then skipped
            // by the loop.
            when = rest.at(++i);
        } else if (!optionsEnded && argument.startsWith(u"--at=")) {
            if (when) return UsageError { QStringLiteral("--at is given twice") };
            // Drops the five characters of "--at=", so "--at=2026-05-04T09:30:00Z" keeps only the
            // date and time.
            when = argument.mid(5);
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            // Any other dash argument before "--" is unknown; the size check lets a lone "-"
            // through as a title.
            return unknownOption(argument);
        } else {
            if (title) return UsageError { QStringLiteral("remind takes one title; quote a title of several words") };
            title = argument;
        }
    }
    // A title of only spaces counts as missing, but the Remind keeps the untrimmed text.
    if (!title || Text::trimmed(*title).isEmpty()) return UsageError { QStringLiteral("remind needs a title") };
    if (!when) return UsageError { QStringLiteral("remind needs --at WHEN") };
    // Only the form of WHEN is checked here; the raw text, not a parsed value, is passed on.
    if (!AlertIntents::parseWhen(*when))
        return UsageError { QStringLiteral("--at %1 is not a date and time: give WHEN as 2026-05-04T09:30:00+02:00 "
                                           "(a date, \"T\", a time, and Z or an offset from UTC)")
                .arg(shown(*when)) };
    return Remind { *title, *when };
}

} // namespace

Command parse(const QStringList& arguments)
{
    // No arguments at all means a plain launch.
    if (arguments.isEmpty()) return Launch {};
    const QString& first = arguments.first();
    if (first == u"--help" || first == u"-h") {
        if (arguments.size() > 1) return UsageError { QStringLiteral("--help takes no arguments") };
        return Help {};
    }
    if (first == u"--version") {
        if (arguments.size() > 1) return UsageError { QStringLiteral("--version takes no arguments") };
        return Version {};
    }
    // Command words are recognised only as the first argument.
    if (first == u"pause") return parsePause(arguments.mid(1));
    if (first == u"resume") {
        if (arguments.size() > 1) return UsageError { QStringLiteral("resume takes no arguments") };
        return Resume {};
    }
    if (first == u"remind") return parseRemind(arguments.mid(1));

    // The scan starts again at index 0, so the first argument is judged like all the others.
    Launch launch;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Redirect links match in any letter case and are passed on unchanged.
        if (argument.startsWith(u"vantorel://", Qt::CaseInsensitive)) {
            launch.arguments.append(argument);
        } else if (toolkitOptionsWithValue.contains(argument)) {
            if (i + 1 >= arguments.size()) return UsageError { QStringLiteral("%1 needs a value").arg(argument) };
            // The option and its value go in as two adjacent entries, so "-style Fusion" keeps its
            // order.
            launch.arguments.append({ argument, arguments.at(++i) });
        } else if (toolkitFlags.contains(argument)) {
            launch.arguments.append(argument);
        } else if (argument.startsWith(u'-')) {
            return unknownOption(argument);
        } else {
            // A bare word that is not a command ends the scan at once, even after valid launch
            // arguments.
            return UsageError { QStringLiteral("unknown command %1").arg(quoted(argument)) };
        }
    }
    return launch;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: vantorel [COMMAND]\n"
        "\n"
        "Full-screen alerts before your meetings, reminders and breaks. Without a command, starts\n"
        "Vantorel in the system tray (or brings the running one forward).\n"
        "\n"
        "Commands (each starts Vantorel when it is not running):\n"
        "  pause [MINUTES]        Pause alerts for 1 to 1440 minutes (60 when not given), up\n"
        "                         to the first whole minute at or after that span\n"
        "  resume                 Resume alerts\n"
        "  remind TITLE --at WHEN Create a reminder; WHEN is an ISO 8601 date and time with\n"
        "                         an offset, such as 2026-05-04T09:30:00+02:00\n"
        "\n"
        "A command that succeeds prints one line saying what it did.\n"
        "\n"
        "Options:\n"
        "  -h, --help             Show this help and exit\n"
        "  --version              Show the version and exit\n"
        "\n"
        "A command that fails prints why and exits with status 1; a command line that cannot\n"
        "be understood exits with status 2.\n");
}

QString versionText()
{
    return QStringLiteral("vantorel %1\n").arg(QStringLiteral(VANTOREL_VERSION));
}

namespace {

// A path, or a phrase that names one, as a sentence shows it: far shorter than this, so whatever
// else arrives is cut, and printable.
QString shownPath(const QString& path)
{
    // Cuts the path to 4096 UTF-16 units before making it printable.
    constexpr qsizetype longest = 4096;
    return Text::printable(QStringView(path).left(longest));
}

} // namespace

QString otherFolderSentence(const QString& folder)
{
    return QStringLiteral("Vantorel already runs in this session with the settings in %1.").arg(shownPath(folder));
}

QString unreachableSentence(const QString& why)
{
    // With no reason known, the sentence says only that nothing was handed over.
    if (why.isEmpty())
        return QStringLiteral("Vantorel is already running but could not be reached; this launch handed nothing over");
    // Neither way reaches it: the socket cannot be made, and the bus did not take the launch.
    return QStringLiteral("Vantorel is already running but could not be reached: %1, and it took nothing on the "
                          "session bus; this launch handed nothing over. Quit Vantorel, then start it with a "
                          "shorter XDG_RUNTIME_DIR or on your session's bus.")
        .arg(shownPath(why));
}

QString elsewhereSentence(const QString& folder)
{
    return QStringLiteral("Vantorel already runs with the settings in %1, but elsewhere: in another session or on "
                          "another bus, out of this command's reach. Run the command there; nothing was changed.")
        .arg(shownPath(folder));
}

QString errorLine(const QString& message)
{
    // Every line to standard error carries the "vantorel: " prefix and its own newline.
    return QStringLiteral("vantorel: ") + message + u'\n';
}

} // namespace vantorel::CommandLine
