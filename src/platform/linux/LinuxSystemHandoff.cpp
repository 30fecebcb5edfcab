/*
 * Finds and starts the desktop's calendar, tasks and settings programs. Desktop entries are found
 * by id on the applications path, and execOf reads and unescapes their Exec value. commandLine
 * splits that value into arguments and fills its field codes from the given addresses. The result
 * is started detached, with the program resolved on PATH, so no shell reads it. Settings pages are
 * tried in the order settingsPages gives, skipping those not installed, and failures come back as
 * messages in Fallible.
 */
#include "platform/linux/LinuxSystemHandoff.h"

#include "platform/linux/DesktopApplication.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace vantorel {

namespace {

// A desktop's settings program and the page of it that holds a kind of settings. The online
// accounts page is offered where its desktop entry is installed as well (GNOME's panels and KDE's
// modules each install one: gnome-control-center's gnome-online-accounts-panel.desktop,
// kaccounts-integration's kcm_kaccounts.desktop): the settings program alone may lack it.
struct SettingsPage {
    // The first element is the program looked up on PATH and the rest are its arguments; every
    // page built below has two elements, so first() has a value.
    QStringList command;
    QString entry; // empty: the program is enough

    // Both conditions must hold: the program is on PATH and, when an entry is named, that desktop
    // entry is found on the applications path.
    bool installed() const
    {
        return !QStandardPaths::findExecutable(command.first()).isEmpty()
            && (entry.isEmpty() || !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry).isEmpty());
    }
};

// The pages for online accounts or notifications, the running desktop's own first.
QList<SettingsPage> settingsPages(bool accounts)
{
    const SettingsPage gnome { { QStringLiteral("gnome-control-center"),
                                   accounts ? QStringLiteral("online-accounts") : QStringLiteral("notifications") },
        accounts ? QStringLiteral("gnome-online-accounts-panel.desktop") : QString() };
    const SettingsPage kde { { QStringLiteral("systemsettings"),
                                 accounts ? QStringLiteral("kcm_kaccounts") : QStringLiteral("kcm_notifications") },
        accounts ? QStringLiteral("kcm_kaccounts.desktop") : QString() };
    // The variable may list several colon-separated names, for example "ubuntu:GNOME", and only a
    // whole name equal to KDE in any case counts, so "X-KDE" does not.
    const bool onKde = qEnvironmentVariable("XDG_CURRENT_DESKTOP")
                           .split(u':', Qt::SkipEmptyParts)
                           .contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    // An unset variable, or any desktop not named KDE, puts GNOME's page first.
    return onKde ? QList { kde, gnome } : QList { gnome, kde };
}

bool startDetached(const QStringList& command)
{
    // An empty command or a program not on PATH returns false without starting anything; otherwise
    // the program starts by its full path.
    const QString program = command.isEmpty() ? QString() : QStandardPaths::findExecutable(command.first());
    return !program.isEmpty() && QProcess::startDetached(program, command.mid(1));
}

// Reverses the escapes of a desktop entry's string values.
QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        // The four known escapes become whitespace and any other escaped character stands for
        // itself, so "\\" gives one backslash; for example "a\sb" becomes "a b".
        const QChar n = value[++i];
        out.append(n == u's' ? QChar(u' ')
                : n == u'n'  ? QChar(u'\n')
                : n == u't'  ? QChar(u'\t')
                : n == u'r'  ? QChar(u'\r')
                             : n);
    }
    return out;
}

// Splits an Exec value into arguments: blanks separate, double quotes group, and inside quotes
// a backslash escapes the next character.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList args;
    QString current;
    bool quoted = false;
    bool hasToken = false;
    // Example: `cal "my file" c\d` gives cal, my file and c\d, because a backslash outside quotes
    // is kept literally.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                current.append(exec[++i]);
            else if (c == u'"')
                quoted = false;
            else
                current.append(c);
        } else if (c == u'"') {
            // Setting hasToken here makes "" yield an empty argument rather than nothing.
            quoted = true;
            hasToken = true;
        } else if (c == u' ' || c == u'\t') {
            // After the first blank hasToken is false, so a run of blanks adds no empty arguments.
            if (hasToken) args.append(current);
            current.clear();
            hasToken = false;
        } else {
            current.append(c);
            hasToken = true;
        }
    }
    // An unclosed quote, including one whose last character is a backslash, makes the whole value
    // unreadable.
    if (quoted) return std::nullopt;
    if (hasToken) args.append(current);
    return args;
}

} // namespace

std::optional<QStringList> LinuxSystemHandoff::commandLine(const QString& exec, const QList<QUrl>& urls)
{
    const auto split = splitExec(exec);
    if (!split || split->isEmpty()) return std::nullopt;
    // Only local file URLs give files, so files can be shorter than urls, while addresses holds
    // every URL fully encoded.
    QStringList files;
    for (const QUrl& u : urls) {
        if (u.isLocalFile()) files.append(u.toLocalFile());
    }
    QStringList addresses;
    for (const QUrl& u : urls)
        addresses.append(u.toString(QUrl::FullyEncoded));

    QStringList out;
    bool used = false;
    bool missing = false; // a code asked for files the addresses could not give
    for (const QString& arg : *split) {
        if (arg.size() == 2 && arg[0] == u'%') {
            // A field code standing alone.
            const QChar code = arg[1];
            // The plural codes expand to one argument per value, or to nothing when there are no
            // values; %F is short when any address is not a local file.
            if (code == u'F' || code == u'U') {
                out.append(code == u'F' ? files : addresses);
                used = true;
                missing = missing || (code == u'F' && files.size() != urls.size());
            } else if (code == u'f' || code == u'u') {
                const QStringList& values = code == u'f' ? files : addresses;
                if (!values.isEmpty()) out.append(values.first());
                used = true;
                missing = missing || values.isEmpty();
            } else if (code == u'%') {
                out.append(QStringLiteral("%"));
            }
            continue; // icons, names, locations and deprecated codes are left out
        }
        // Codes inside a longer argument are filled in place, for example "--file=%f" becomes
        // "--file=/tmp/a.ics"; other codes vanish from the text, and a trailing % is kept.
        QString filled;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%' || i + 1 == arg.size()) {
                filled.append(arg[i]);
                continue;
            }
            const QChar code = arg[++i];
            if (code == u'%') {
                filled.append(u'%');
            } else if (code == u'f' || code == u'u') {
                const QStringList& values = code == u'f' ? files : addresses;
                if (!values.isEmpty()) filled.append(values.first());
                used = true;
                missing = missing || values.isEmpty();
            }
        }
        out.append(filled);
    }
    // With addresses, some file or address code must have been used and none may have come up
    // short; for example an entry with only %f refuses an https address. Without addresses this
    // check is skipped.
    if (!urls.isEmpty() && (!used || missing)) return std::nullopt;
    // For example, an Exec value of just "%U" with no addresses leaves nothing to run.
    if (out.isEmpty()) return std::nullopt;
    return out;
}

std::optional<QString> LinuxSystemHandoff::execOf(const QString& desktopId) const
{
    // Only a bare id ending in .desktop is looked up, so a path cannot be passed in.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || !desktopId.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    QFile file(path);
    // An entry larger than 256 KiB is refused before any of it is read.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024) return std::nullopt;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header decides whether the following lines belong to the main group, so Exec
        // lines of other groups, such as actions, are ignored.
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        // The first matching line wins; a key written with a blank before "=" does not match.
        if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            const QString exec = unescapeValue(line.mid(5));
            return exec.isEmpty() ? std::nullopt : std::optional<QString>(exec);
        }
    }
    return std::nullopt;
}

Fallible<> LinuxSystemHandoff::openSettings(Settings place)
{
    // Calendar privacy has no settings page on this desktop.
    if (place != Settings::onlineAccounts && place != Settings::notifications)
        return std::unexpected(QStringLiteral("This desktop has no settings page for calendar access."));
    // The running desktop's own settings first, then the other's where it is installed.
    QStringList tried;
    // The running desktop's page is tried first.
    for (const SettingsPage& page : settingsPages(place == Settings::onlineAccounts)) {
        if (!page.installed()) continue;
        if (startDetached(page.command)) return {};
        // Only pages that are installed but could not be started are listed in the message.
        tried.append(page.command.join(u' '));
    }
    // Nothing was tried, so neither desktop's page is installed.
    if (tried.isEmpty())
        return std::unexpected(place == Settings::onlineAccounts
                ? QStringLiteral("Neither GNOME's nor KDE's settings for online accounts are installed.")
                : QStringLiteral("Neither GNOME's nor KDE's settings are installed."));
    return std::unexpected(QStringLiteral("The desktop's settings could not be started (") + tried.join(QStringLiteral(", "))
        + QStringLiteral(")."));
}

bool LinuxSystemHandoff::offersOnlineAccounts()
{
    const QList<SettingsPage> pages = settingsPages(true);
    return std::any_of(pages.cbegin(), pages.cend(), [](const SettingsPage& page) { return page.installed(); });
}

std::optional<QString> LinuxSystemHandoff::applicationFor(Application application)
{
    // Applications that write into the desktop's calendar service, which the calendars are read
    // from, so that what they import or subscribe to shows up; else the default for calendars.
    const QStringList feeding = application == Application::calendar
        ? QStringList { QStringLiteral("org.gnome.Calendar.desktop"), QStringLiteral("org.gnome.Evolution.desktop") }
        : QStringList { QStringLiteral("org.gnome.Todo.desktop"), QStringLiteral("org.gnome.Evolution.desktop") };
    // The first id in list order whose entry has a readable Exec value wins.
    for (const QString& id : feeding) {
        if (execOf(id)) return id;
    }
    // Asked in this process: the pages that offer the hand-offs ask while they are built.
    const auto chosen = DesktopApplication::forContentType(QStringLiteral("text/calendar"));
    // The default application must also have a readable entry here, because it is later started
    // through execOf.
    if (!chosen || !execOf(chosen->id)) return std::nullopt;
    return chosen->id;
}

bool LinuxSystemHandoff::opens(const QString& application, const QUrl& address)
{
    const auto exec = execOf(application);
    // The entry opens the address only if commandLine can place it, for example through %u or %U.
    return exec && commandLine(*exec, { address }).has_value();
}

Fallible<> LinuxSystemHandoff::openApplication(const QString& application)
{
    const auto exec = execOf(application);
    if (!exec) return std::unexpected(QStringLiteral("No application entry ") + application + QStringLiteral(" was found."));
    // With no addresses, the entry's field codes drop out of the command.
    const auto command = commandLine(*exec, {});
    if (!command) return std::unexpected(QStringLiteral("The command of ") + application + QStringLiteral(" could not be read."));
    if (!startDetached(*command))
        return std::unexpected(QStringLiteral("The program of ") + application + QStringLiteral(" could not be started."));
    return {};
}

QCoro::Task<Fallible<>> LinuxSystemHandoff::open(const QList<QUrl>& urls, const QString& application)
{
    const auto exec = execOf(application);
    if (!exec) co_return std::unexpected(QStringLiteral("The calendar application could not be found."));
    // The whole list goes to one command line, so %f or %u passes only the first address.
    const auto command = commandLine(*exec, urls);
    if (!command)
        co_return std::unexpected(
            QStringLiteral("The calendar application does not open this kind of address."));
    if (!startDetached(*command))
        co_return std::unexpected(QStringLiteral("The calendar application could not be started."));
    co_return Fallible<> {};
}

void LinuxSystemHandoff::setClipboardText(const QString& text)
{
    // Nothing is set when no clipboard is returned.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace vantorel
