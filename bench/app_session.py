"""A home and a session bus of their own for the built application, as the benches start it."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from gi.repository import Gio, GLib


def private_home(prefix, calendars="calendars"):
    """A new home past the first run, with the calendar folder `calendars` in it; returns the
    home and the settings folder."""
    home = tempfile.mkdtemp(prefix=prefix)
    # The settings are written at every change: on a memory file system where there is one.
    config = tempfile.mkdtemp(prefix="vantorel-config-", dir="/dev/shm" if os.path.isdir("/dev/shm") else home)
    for sub in ("data", "cache", "runtime", calendars):
        os.makedirs(f"{home}/{sub}")
    os.chmod(f"{home}/runtime", 0o700)
    os.makedirs(f"{config}/vantorel")
    with open(f"{config}/vantorel/settings.json", "wb") as f:
        f.write(b'{"values":{"onboardingCompleted":{"t":"bool","v":true}},"version":1}\n')
    return home, config


def bus_address(home):
    return f"unix:path={home}/runtime/bus"


def environment(home, config, **settings):
    """The application's environment in `home`, on its bus, with `settings` on top; no zone of
    its own and no display unless one is given."""
    result = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=f"{home}/data",
                  XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime",
                  VANTOREL_CALENDAR_DIR=f"{home}/calendars", DBUS_SESSION_BUS_ADDRESS=bus_address(home),
                  DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={home}/no-system-bus")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "TZ"):
        result.pop(name, None)
    result.update(settings)
    return result


def bus_client(home):
    """A connection to the bus at `home`, once its socket is there."""
    for _ in range(100):
        if os.path.exists(f"{home}/runtime/bus"):
            break
        time.sleep(0.05)
    return Gio.DBusConnection.new_for_address_sync(
        bus_address(home),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def has_owner(client, name):
    reply = client.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "NameHasOwner", GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def end(processes, home, config):
    """Ends `processes`, the last started first, and removes the home and the settings."""
    for process in reversed(processes):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(15)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(config, ignore_errors=True)
