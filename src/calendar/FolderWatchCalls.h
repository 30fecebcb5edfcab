#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vantorel {

// The calls through which the calendar folder store and its way watch watch folders (inotify).
// The system refuses them when a user's instances or watches are used up, by other programs as
// often as not: what such a refusal means is said here, and a test can make them refuse so.
class FolderWatchCalls {
public:
    // A new inotify descriptor, non-blocking and closed on exec; -1 with errno set when refused.
    static int open();
    // Watches `path` on `notify` for `events`: the watch descriptor; -1 with errno set when refused.
    static int add(int notify, const QByteArray& path, uint32_t events);
    // Whether a refusal is for want of room (instances, watches, descriptors, memory) rather than
    // about the folder: room may come free later, and meanwhile nothing tells of a change.
    static bool ranOut(int error);
    // Why a call was refused, as the end of a sentence: "every inotify instance the system allows
    // a user is in use (fs.inotify.max_user_instances)".
    static QString why(int error);

    // While one lives, every call refuses as a system whose limits are reached: opening with
    // `openError`, adding with `addError` (0: the call goes to the system). For tests.
    class Refusal {
    public:
        Refusal(int openError, int addError);
        ~Refusal();
        Refusal(const Refusal&) = delete;
        Refusal& operator=(const Refusal&) = delete;
    };
};

} // namespace vantorel
