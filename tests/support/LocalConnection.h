#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantorel::test {

// The address of the local socket at `path`.
inline sockaddr_un localAddress(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    const size_t length = std::min<size_t>(encoded.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path, encoded.constData(), length);
    return address;
}

// A connection to the local socket at `path` made with bare system calls, that sends nothing;
// -1 when the listener's queue is full or nobody listens.
inline int idleConnection(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_un address = localAddress(path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

} // namespace vantorel::test
