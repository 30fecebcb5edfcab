#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <expected>

namespace vantorel {

// Where a command finds the session bus, without ever starting one: the address
// DBUS_SESSION_BUS_ADDRESS names (any way in it that would start a bus left out), else the
// user's bus at $XDG_RUNTIME_DIR/bus when that is a socket of the user's own, in a folder of the
// user's own that nobody else may write to (a relative XDG_RUNTIME_DIR is ignored). None, with why,
// otherwise. The bus library asked without an address would start a private bus of its own for
// an X display, where no Vantorel runs, and leave it behind.
namespace SessionBusAddress {

std::expected<QString, QString> find(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// `path` written as a D-Bus address's value: bytes outside a few safe ones as %XX.
QString escaped(const QString& path);

} // namespace SessionBusAddress

} // namespace vantorel
