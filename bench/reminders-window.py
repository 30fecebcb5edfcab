#!/usr/bin/python3
"""Times reminders added one by one over the bus, with the main window open and from the tray.

Usage: [PERF=<file>] reminders-window.py <binary> [reminders] [rounds]

The built application runs on an X server of its own (Xvfb; the offscreen platform offers no
tray at all) and a bus of its own, past its first run, over an empty calendar folder: once beside
a bare tray (tray-host.py), so that it lives in the tray with no window open, and once without
one, so that its dashboard opens by itself, on the Today page. Each time, once it has settled,
CreateReminder is called the given number of times (300 unless given), each call waiting for the
answer before the next, for times spread over the coming four days (so that the Today page lists
the first hundred). bench_today_page times the same changes without a bus, also with the
Reminders page in front. Reported for each: the processor time of the whole
process (every thread) from the first call to the last answer, the wall time, and the answers'
times at the 10th, 100th and last call, with the machine's load before and after. With rounds
(1 unless given) both are run that many times, in turn. With PERF set, perf records the
application's call stacks while the reminders are added, into <file>.tray and <file>.window.
"""

import os
import signal
import subprocess
import sys
import time
from datetime import datetime, timedelta, timezone

from gi.repository import Gio, GLib

from app_session import (bus_address, bus_client, end, environment as session_environment, has_owner as owned,
                         private_home)

SERVICE = "org.vantorel.Vantorel"
PATH = "/org/vantorel/Vantorel"
INTERFACE = "org.vantorel.Vantorel.Alerts"
HERE = os.path.dirname(os.path.realpath(__file__))


def run(binary, reminders, with_tray):
    home, config = private_home("vantorel-reminders-")
    processes = []
    try:
        reading, writing = os.pipe()
        display = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0", "1920x1080x24",
                                    "-nolisten", "tcp"], pass_fds=(writing,), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        processes.append(display)
        os.close(writing)
        with os.fdopen(reading) as f:
            number = f.readline().strip()
        if not number:
            sys.exit("the X server did not start")

        processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={bus_address(home)}"],
            stdout=subprocess.DEVNULL))
        environment = session_environment(home, config, QT_QPA_PLATFORM="xcb", DISPLAY=f":{number}")
        client = bus_client(home)

        def has_owner(name):
            return owned(client, name)

        if with_tray:
            processes.append(subprocess.Popen([sys.executable, f"{HERE}/tray-host.py"], env=environment))
            deadline = time.monotonic() + 30
            while not has_owner("org.kde.StatusNotifierWatcher"):
                if time.monotonic() > deadline:
                    sys.exit("the tray never took its name on the bus")
                time.sleep(0.05)

        application = subprocess.Popen([binary], env=environment, stdout=subprocess.DEVNULL,
                                       stderr=open(f"{home}/log", "wb"))
        processes.append(application)
        deadline = time.monotonic() + 120
        while not has_owner(SERVICE):
            if application.poll() is not None or time.monotonic() > deadline:
                sys.exit("the application never took its name on the bus")
            time.sleep(0.05)

        ticks = os.sysconf("SC_CLK_TCK")

        def cpu():
            with open(f"/proc/{application.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / ticks

        # Settled once a second passes with under a twentieth of it used.
        previous = cpu()
        for _ in range(60):
            time.sleep(1)
            now = cpu()
            if now - previous < 0.05:
                break
            previous = now

        # The measurement means nothing unless the window is open exactly when there is no tray.
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(application.pid)],
                               env=environment, stdout=subprocess.DEVNULL).returncode == 0
        if shown == with_tray:
            sys.exit(f"the main window is {'open' if shown else 'closed'} {'with' if with_tray else 'without'} a tray")

        if os.environ.get("PERF"):
            recorder = subprocess.Popen(
                ["perf", "record", "-q", "-F", "250", "--call-graph", "dwarf,16384", "-o",
                 f"{os.environ['PERF']}.{'tray' if with_tray else 'window'}", "-p", str(application.pid)],
                stdout=subprocess.DEVNULL)
            processes.append(recorder)
            time.sleep(1)

        start = datetime.now(timezone.utc) + timedelta(hours=1)
        answers = []
        load_before = os.getloadavg()
        cpu_before = cpu()
        began = time.monotonic()
        for i in range(reminders):
            when = (start + timedelta(minutes=20 * i)).strftime("%Y-%m-%dT%H:%M:%SZ")
            called = time.monotonic()
            client.call_sync(SERVICE, PATH, INTERFACE, "CreateReminder",
                             GLib.Variant("(ss)", (f"Reminder {i + 1}", when)), None,
                             Gio.DBusCallFlags.NONE, 600_000, None)
            answers.append((time.monotonic() - called) * 1000)
        wall = time.monotonic() - began
        used = cpu() - cpu_before
        if os.environ.get("PERF"):
            recorder.send_signal(signal.SIGINT)
            recorder.wait()
        if application.poll() is not None:
            sys.exit("the application ended early")
        return {"cpu": used, "wall": wall, "answers": answers, "load": (load_before, os.getloadavg())}
    finally:
        end(processes, home, config)


def main():
    binary = os.path.realpath(sys.argv[1])
    reminders = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    totals = {True: [], False: []}
    for round_ in range(rounds):
        for with_tray in (True, False):
            r = run(binary, reminders, with_tray)
            totals[with_tray].append(r["cpu"])
            a = r["answers"]
            marks = ", ".join(f"#{n}: {a[n - 1]:.1f} ms" for n in (10, 100, len(a)) if n <= len(a))
            print(f"round {round_ + 1}, {'tray  ' if with_tray else 'window'}: {reminders} reminders, "
                  f"processor {r['cpu']:.2f} s, wall {r['wall']:.2f} s; answers {marks}; "
                  f"load {r['load'][0][0]:.1f} -> {r['load'][1][0]:.1f}", flush=True)
    tray = sum(totals[True]) / rounds
    window = sum(totals[False]) / rounds
    print(f"processor time, mean of {rounds}: tray {tray:.2f} s, window {window:.2f} s, "
          f"window/tray {window / tray:.2f}")


if __name__ == "__main__":
    main()
