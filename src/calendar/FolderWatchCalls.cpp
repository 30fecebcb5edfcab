/*
 * Wraps inotify_init1 and inotify_add_watch so that the errno values a `Refusal` stores can make
 * them fail without calling the system, and turns refusal codes into reasons. `ranOut` sorts out
 * refusals caused by exhausted limits, and `why` phrases a code as the end of a sentence.
 */
#include "calendar/FolderWatchCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace vantorel {

namespace {

// Zero lets the call through; any other value is the errno the call fails with.
std::atomic_int refusedOpening { 0 };
std::atomic_int refusedAdding { 0 };

} // namespace

int FolderWatchCalls::open()
{
    if (const int error = refusedOpening.load()) {
        errno = error;
        return -1;
    }
    return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

int FolderWatchCalls::add(int notify, const QByteArray& path, uint32_t events)
{
    if (const int error = refusedAdding.load()) {
        errno = error;
        return -1;
    }
    return ::inotify_add_watch(notify, path.constData(), events);
}

bool FolderWatchCalls::ranOut(int error)
{
    // Exactly these four codes count as running out of room; any other code is taken to be about
    // the folder itself.
    return error == EMFILE || error == ENFILE || error == ENOSPC || error == ENOMEM;
}

QString FolderWatchCalls::why(int error)
{
    switch (error) {
    case EMFILE: {
        // Said both when the user's instances are used up and when the process may open no
        // further file: one more descriptor tells which.
        const int probe = ::open("/", O_PATH | O_CLOEXEC);
        if (probe < 0)
            return QStringLiteral("Vantorel has as many files open as it may");
        ::close(probe);
        return QStringLiteral("every inotify instance the system allows a user is in use "
                              "(fs.inotify.max_user_instances)");
    }
    case ENOSPC:
        return QStringLiteral("every inotify watch the system allows a user is in use (fs.inotify.max_user_watches)");
    case ENFILE:
        return QStringLiteral("the system has as many files open as it may");
    default:
        return QStringLiteral("the system refused to watch it (%1)").arg(qt_error_string(error));
    }
}

FolderWatchCalls::Refusal::Refusal(int openError, int addError)
{
    // Both values are replaced rather than stacked: when one Refusal is destroyed, calls go
    // through again even if another is still alive.
    refusedOpening = openError;
    refusedAdding = addError;
}

FolderWatchCalls::Refusal::~Refusal()
{
    refusedOpening = 0;
    refusedAdding = 0;
}

} // namespace vantorel
