#!/usr/bin/python3
"""Times the running application's answers on the bus over a calendar folder made to hurt it.

Usage: [PERF=<file>] hostile-bus.py <binary> [one-event files | empty] [seconds after the read]

The folder is the hostile test's: a rule that repeats every second, notes at the size limit, a
file beyond it, broken files, and one-event files spread over the coming week (100,000 unless
given); twenty seconds in, a sync tool writes one more. With `empty` the folder holds nothing
but that one file, written as well: the reference to run in the same minutes. The built application runs offscreen on
a bus of its own, past its first run and without a tray, so its dashboard stays open. From the
moment its name appears, PauseAlerts is called every half second, each call timed from inside
this process (start-up of a client is not counted), until the given seconds (60 unless given)
after the read. The read is taken as over once the application used under a fifth of a core for
two seconds in a row. Prints the longest answer and the 99th percentile during the read and
after it, the slow answers, with the machine's load. With PERF set, perf records the main
thread's call stacks into that file meanwhile.
"""

import os
import subprocess
import sys
import time
from datetime import datetime, timedelta, timezone

from gi.repository import Gio, GLib

from app_session import (bus_address, bus_client, end, environment as session_environment, has_owner,
                         private_home)

SERVICE = "org.vantorel.Vantorel"
PATH = "/org/vantorel/Vantorel"
INTERFACE = "org.vantorel.Vantorel.Alerts"


def stamp(moment):
    return moment.strftime("%Y%m%dT%H%M%SZ")


def calendar(body):
    return b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + body + b"END:VCALENDAR\r\n"


def event(uid, start, seconds, more=b""):
    return (f"BEGIN:VEVENT\r\nUID:{uid}\r\nSUMMARY:{uid}\r\nDTSTART:{stamp(start)}\r\n"
            f"DTEND:{stamp(start + timedelta(seconds=seconds))}\r\n").encode() + more + b"END:VEVENT\r\n"


def long_notes(size):
    words = "Agenda, risks and the résumé of the last meeting; ".encode()
    text = words * (size // len(words) + 1)
    out = [b"DESCRIPTION:" + text[:61]]
    out += [b" " + text[i:i + 73] for i in range(61, size, 73)]
    return b"\r\n".join(out) + b"\r\n"


def write(path, content):
    with open(path, "wb") as f:
        f.write(content)


def write_folder(folder, files, now):
    write(f"{folder}/every-second.ics",
          calendar(event("every-second", now - timedelta(seconds=5), 1, b"RRULE:FREQ=SECONDLY\r\n")))
    for i in range(2):
        write(f"{folder}/huge-{i}.ics",
              calendar(event(f"huge-{i}", now + timedelta(hours=i + 1), 1800, long_notes(3_900_000))))
    write(f"{folder}/beyond-the-limit.ics",
          calendar(event("beyond", now + timedelta(hours=2), 1800, long_notes(5_000_000))))
    write(f"{folder}/unterminated.ics", b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:2026")
    write(f"{folder}/upside-down.ics", b"END:VEVENT\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n")
    write(f"{folder}/noise.ics", b"\xff" * 100_000)
    write(f"{folder}/empty.ics", b"")
    middle = files // 2
    for i in range(files):
        start = now - timedelta(seconds=60) if i == middle else now + timedelta(seconds=600 + i * 604_000 // files)
        write(f"{folder}/event-{i}.ics", calendar(event(f"event-{i}", start, 1800)))


def percentile(values, fraction):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def main():
    binary = os.path.realpath(sys.argv[1])
    empty = len(sys.argv) > 2 and sys.argv[2] == "empty"
    files = 0 if empty else int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    after = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    home, config = private_home("vantorel-hostile-", "calendars/work")
    processes = []
    try:
        folder = f"{home}/calendars/work"
        if not empty:
            write_folder(folder, files, datetime.now(timezone.utc))

        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={bus_address(home)}"],
            stdout=subprocess.DEVNULL)
        processes.append(bus)
        environment = session_environment(home, config, QT_QPA_PLATFORM="offscreen")
        client = bus_client(home)
        application = subprocess.Popen([binary], env=environment, stdout=subprocess.DEVNULL,
                                       stderr=open(f"{home}/log", "wb"))
        processes.append(application)

        def registered():
            return has_owner(client, SERVICE)

        deadline = time.monotonic() + 120
        while not registered():
            if application.poll() is not None or time.monotonic() > deadline:
                sys.exit("the application never took its name on the bus")
            time.sleep(0.05)

        if os.environ.get("PERF"):
            processes.append(subprocess.Popen(
                ["perf", "record", "-q", "-F", "250", "--call-graph", "dwarf,16384", "-o", os.environ["PERF"],
                 "-t", str(application.pid)], stdout=subprocess.DEVNULL))
        ticks = os.sysconf("SC_CLK_TCK")

        def cpu():
            with open(f"/proc/{application.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / ticks

        begin = time.monotonic()
        read_over = None
        quiet_since = None
        last_cpu, last_at = cpu(), begin
        late_written = False
        answers = []  # (seconds since the name appeared, milliseconds)
        n = 0
        while read_over is None or time.monotonic() - begin < read_over + after:
            due = begin + n * 0.5
            if (wait := due - time.monotonic()) > 0:
                time.sleep(wait)
            now = time.monotonic()
            used = cpu()
            busy = (used - last_cpu) / max(now - last_at, 1e-3)
            last_cpu = used
            last_at = now
            if read_over is None:
                quiet_since = (quiet_since or now) if busy < 0.2 else None
                if quiet_since and now - quiet_since >= 2:
                    read_over = quiet_since - begin
            if not late_written and now - begin >= 20:
                write(f"{folder}/late.ics",
                      calendar(event("late", datetime.now(timezone.utc) - timedelta(seconds=30), 1800)))
                late_written = True
            started = time.monotonic()
            client.call_sync(SERVICE, PATH, INTERFACE, "PauseAlerts", GLib.Variant("(x)", (1 + n % 30,)),
                             None, Gio.DBusCallFlags.NONE, 30000, None)
            answers.append((started - begin, (time.monotonic() - started) * 1000))
            n += 1
            if application.poll() is not None:
                sys.exit("the application ended early")

        during = [ms for at, ms in answers if at < read_over]
        later = [ms for at, ms in answers if at >= read_over]
        slowest = max(answers, key=lambda a: a[1])
        print(f"folder: {'empty' if empty else f'hostile, one-event files: {files}'}, calls: {len(answers)} "
              f"every 0.5 s, load: {os.getloadavg()}")
        print(f"read over after {read_over:.1f} s; the slowest answer at {slowest[0]:.1f} s")
        for name, values in (("during the read", during), ("after the read", later)):
            print(f"{name}: {len(values)} calls, longest {max(values, default=float('nan')):.1f} ms, "
                  f"99th percentile {percentile(values, 0.99):.1f} ms, median {percentile(values, 0.5):.1f} ms")
        print("over 100 ms:", ", ".join(f"{ms:.0f} ms at {at:.1f} s" for at, ms in answers if ms > 100) or "none")
    finally:
        end(processes, home, config)


if __name__ == "__main__":
    main()
