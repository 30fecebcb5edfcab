/*
 * Catches fatal signals, writes a small text report from inside the handler using only raw file
 * calls, and on a later start parses that report and posts it as JSON. start prepares the
 * process-wide handler state (the report path, release, module base and alternate stack) and
 * installs the handler once per process. close and the destructor restore the earlier handlers. A
 * pending report is read, removed, passed through beforeSend and posted to the endpoint by a
 * coroutine guarded with QPointer.
 */
#include "platform/linux/SignalCrashReporter.h"

#include "platform/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <array>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace vantorel {

namespace {

// The earlier action for each of these signals is saved by signal number and put back on close, on
// destruction, or by the handler itself.
constexpr std::array fatalSignals { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int maximumFrames = 64;
// sendPendingReport reads no more than this; a larger file is discarded unread.
constexpr qint64 maximumReportBytes = 16 * 1024;
// Must equal the first line that onFatalSignal writes, or parseReport rejects every report.
const QByteArray reportHeader = "vantorel-crash 1";

// Everything the handler reads is prepared here beforehand: it may not allocate or lock.
struct HandlerState {
    // Filled by copyInto; if the encoded report path does not fit, start does not install the
    // handler.
    char path[4096] = {};
    char release[128] = {};
    // Load address of the module that contains onFatalSignal, written alongside the frame
    // addresses.
    std::uintptr_t base = 0;
    struct sigaction previous[NSIG] = {};
    bool installed = false;
};
HandlerState handlerState;
// Installed only when no alternate stack is set, so the handler still has room to run after a
// stack overflow.
alignas(16) char alternateStack[64 * 1024];

// Retries partial writes and gives up silently on an error or a zero write, since the handler has
// no way to report a failure.
void writeText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= size_t(written);
    }
}

// Fills the buffer from its end: room for "0x", two digits per byte of the value, and the
// terminator. For example, 255 is written as "0xff", with no leading zeros.
void writeHex(int fd, std::uintptr_t value)
{
    char buffer[2 + 2 * sizeof(value) + 1];
    char* end = buffer + sizeof(buffer) - 1;
    *end = '\0';
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0);
    *--p = 'x';
    *--p = '0';
    writeText(fd, p);
}

// Fills digits from the end in the same way, so 11 becomes "11".
void writeDecimal(int fd, int value)
{
    char buffer[16];
    char* p = buffer + sizeof(buffer) - 1;
    *p = '\0';
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    writeText(fd, p);
}

extern "C" void onFatalSignal(int signal, siginfo_t*, void*)
{
    // O_TRUNC keeps only the latest crash, O_NOFOLLOW refuses a symlink at the path, and the file
    // is readable and writable by its owner only.
    const int fd = ::open(handlerState.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        writeText(fd, "vantorel-crash 1\nsignal ");
        writeDecimal(fd, signal);
        writeText(fd, "\nrelease ");
        writeText(fd, handlerState.release);
        writeText(fd, "\nbase ");
        writeHex(fd, handlerState.base);
        writeText(fd, "\n");
        void* frames[maximumFrames];
        // The unwinder was already loaded by start's warm-up call.
        const int count = backtrace(frames, maximumFrames);
        for (int i = 0; i < count; ++i) {
            writeText(fd, "frame ");
            writeHex(fd, reinterpret_cast<std::uintptr_t>(frames[i]));
            writeText(fd, "\n");
        }
        ::close(fd);
    }
    // Die as the process would have without us: the earlier handler, or the default action.
    ::sigaction(signal, &handlerState.previous[signal], nullptr);
    ::raise(signal);
}

// XDG_STATE_HOME is used only when it is set and absolute; otherwise ~/.local/state is used.
QString defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/vantorel");
}

// Truncates to size - 1 bytes and always terminates: a 200-byte release in the 128-byte buffer
// keeps 127 bytes.
void copyInto(char* target, size_t size, const QByteArray& text)
{
    const size_t length = std::min(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

} // namespace

// An empty folder means the default state folder, and a null client means the shared one.
SignalCrashReporter::SignalCrashReporter(QString folder, HttpClient* http, QObject* parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
    , m_http(http ? http : &HttpClient::shared())
{
}

SignalCrashReporter::~SignalCrashReporter()
{
    // Only the instance that installed the handler restores the earlier ones, because handlerState
    // is shared by the whole process.
    if (m_started && handlerState.installed) {
        for (int signal : fatalSignals)
            ::sigaction(signal, &handlerState.previous[signal], nullptr);
        handlerState.installed = false;
    }
}

void SignalCrashReporter::start(CrashReporterOptions options)
{
    // The options are replaced on every call; the handler is installed only on the first.
    m_options = std::move(options);
    if (!m_started) {
        QDir().mkpath(m_folder);
        // The report folder is limited to its owner.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = QFile::encodeName(reportPath());
        // Returning here leaves this reporter not started and skips any pending report.
        if (handlerState.installed || size_t(path.size()) >= sizeof(handlerState.path)) return;
        copyInto(handlerState.path, sizeof(handlerState.path), path);
        copyInto(handlerState.release, sizeof(handlerState.release), m_options.release.toUtf8());
        Dl_info info;
        // If dladdr fails, base keeps its earlier value, which is zero on first use.
        if (::dladdr(reinterpret_cast<void*>(&onFatalSignal), &info) != 0)
            handlerState.base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        // The first backtrace() loads the unwinder; that must not happen inside the handler.
        void* warmUp[1];
        backtrace(warmUp, 1);

        stack_t current {};
        // An alternate stack that is already set is kept.
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            stack_t stack {};
            stack.ss_sp = alternateStack;
            stack.ss_size = sizeof(alternateStack);
            ::sigaltstack(&stack, nullptr);
        }
        struct sigaction action { };
        action.sa_sigaction = &onFatalSignal;
        // SA_ONSTACK runs the handler on the alternate stack; the empty mask blocks no signals
        // beyond the one being handled.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int signal : fatalSignals)
            ::sigaction(signal, &action, &handlerState.previous[signal]);
        handlerState.installed = true;
        m_started = true;
    } else {
        // Later calls only refresh the release written into future reports.
        copyInto(handlerState.release, sizeof(handlerState.release), m_options.release.toUtf8());
    }
    if (QFile::exists(reportPath())) {
        // The task is not awaited; passing a QPointer lets it skip the send if the reporter is
        // already gone.
        [](QPointer<SignalCrashReporter> self) -> QCoro::Task<> {
            if (self) co_await self->sendPendingReport();
        }(this);
    }
}

void SignalCrashReporter::close()
{
    // Puts back the earlier actions for every fatal signal.
    if (m_started) {
        for (int signal : fatalSignals)
            ::sigaction(signal, &handlerState.previous[signal], nullptr);
        handlerState.installed = false;
        m_started = false;
    }
    // Without consent nothing is kept for later either.
    QFile::remove(reportPath());
}

// Accepts the header line followed only by "key value" lines with known keys; any other line
// rejects the whole report. The signal is required, while release and base may be absent.
std::optional<QJsonObject> SignalCrashReporter::parseReport(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.value(0) != reportHeader) return std::nullopt;
    std::optional<int> signal;
    QString release;
    QString base;
    QJsonArray frames;
    // Requires "0x" followed by hex digits: "0xff" passes, but "ff" or "0x" alone fail and make
    // that base or frame line reject the report.
    auto isHex = [](const QByteArray& value) {
        bool ok = false;
        value.mid(2).toULongLong(&ok, 16);
        return value.startsWith("0x") && ok;
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // Blank lines, such as the one after the final newline, are skipped.
        if (line.isEmpty()) continue;
        const qsizetype space = line.indexOf(' ');
        if (space < 0) return std::nullopt;
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        if (key == "signal") {
            bool ok = false;
            signal = value.toInt(&ok);
            if (!ok) return std::nullopt;
        } else if (key == "release") {
            release = QString::fromUtf8(value);
        } else if (key == "base" && isHex(value)) {
            base = QString::fromLatin1(value);
        } else if (key == "frame" && isHex(value)) {
            frames.append(QString::fromLatin1(value));
        } else {
            return std::nullopt;
        }
    }
    if (!signal) return std::nullopt;
    return QJsonObject {
        { QStringLiteral("platform"), QStringLiteral("linux") },
        { QStringLiteral("signal"), *signal },
        { QStringLiteral("release"), release },
        { QStringLiteral("base"), base },
        { QStringLiteral("frames"), frames },
    };
}

QCoro::Task<> SignalCrashReporter::sendPendingReport()
{
    // Taken before the await so the emit after it can tell whether the reporter was destroyed
    // meanwhile.
    QPointer<SignalCrashReporter> self(this);
    const QString path = reportPath();
    std::optional<QJsonObject> report;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= maximumReportBytes)
            report = parseReport(file.read(maximumReportBytes));
    }
    // One attempt per report: it is removed whatever the outcome, so nothing piles up.
    QFile::remove(path);
    // beforeSend's result replaces the report before it is sent.
    if (report && m_options.beforeSend) report = m_options.beforeSend(std::move(*report));
    // StrictMode rejects a malformed endpoint; an invalid or empty endpoint means nothing is sent.
    const QUrl endpoint(m_options.endpoint, QUrl::StrictMode);
    if (report && endpoint.isValid()) {
        HttpRequest request;
        request.url = endpoint;
        request.method = "POST";
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = QJsonDocument(*report).toJson(QJsonDocument::Compact);
        // The response is not examined.
        co_await m_http->send(std::move(request));
    }
    // Emitted after every pass, whether or not anything was sent, unless the reporter was
    // destroyed during the send.
    if (self) emit self->pendingReportHandled();
}

} // namespace vantorel
