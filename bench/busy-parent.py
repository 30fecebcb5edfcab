#!/usr/bin/python3
"""The idle application beside a folder that other programs write to all the time.

Usage: busy-parent.py <binary> [seconds] [writes a second]

Desktop programs keep their state in the home folder and in ~/.local/share and save it many
times a second: a new file written, then renamed over the old one. While a calendar folder does
not exist, the application watches the nearest folder above it for the way to it, and such a
folder is one of those. Four runs of the built application at once, each with a home, a session
bus and a bare tray (tray-host.py) of its own, past its first run, on one X server (Xvfb; the
offscreen platform when there is none):
- named, missing: VANTOREL_CALENDAR_DIR names a folder that does not exist, in the busy home;
- default, missing: no VANTOREL_CALENDAR_DIR, the application's own folder missing from a busy
  ~/.local/share;
- reference, busy: an empty calendar folder there, in the busy home;
- reference, quiet: the same, nothing written.
Once they have settled, the given seconds (60 unless given) are measured while the homes are
written to (20 saves a second unless given). For each: the processor time of every thread of
the process, its wake-ups (context switches of the threads that ran throughout, and of the main
thread alone), and the machine's load. Then, for each run with its folder missing, whether it
costs at most 1.2 times the processor time of the busy reference: a line that begins PASS or
FAIL, and the exit status 1 when any fails. Processor time counts the load of the machine as well
(a busy machine makes every wake-up dearer); wake-ups do not, and are compared on the same line.
"""

import glob
import os
import subprocess
import sys
import threading
import time

from app_session import bus_address, bus_client, end, environment as session_environment, has_owner, private_home

SERVICE = "org.vantorel.Vantorel"
HERE = os.path.dirname(os.path.realpath(__file__))


def saves(folder, rate, stop):
    """Saves a state file in `folder` `rate` times a second, as desktop programs do, until `stop`."""
    n = 0
    start = time.monotonic()
    while not stop.is_set():
        temporary = f"{folder}/.state-{n % 8}.tmp"
        with open(temporary, "wb") as f:
            f.write(b"state %d\n" % n)
        os.rename(temporary, f"{folder}/state-{n % 8}")
        n += 1
        if (wait := start + n / rate - time.monotonic()) > 0:
            stop.wait(wait)


def processor_seconds(pid):
    """Every thread's processor time, the ended ones' included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wake_ups(pid):
    """Context switches by thread."""
    counts = {}
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                counts[status] = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
        except OSError:
            continue  # a thread that ended meanwhile
    return counts


def woken(pid, before, after):
    """Wake-ups between two counts: of the threads that ran throughout, and of the main thread."""
    every = sum(after[t] - before[t] for t in after if t in before)
    main = f"/proc/{pid}/task/{pid}/status"
    return every, after.get(main, 0) - before.get(main, 0)


class Run:
    def __init__(self, name, calendar_dir, busy):
        self.name = name
        self.home, self.config = private_home("vantorel-busy-parent-")
        os.makedirs(f"{self.home}/.local/share")
        self.environment = session_environment(self.home, self.config, XDG_DATA_HOME=f"{self.home}/.local/share",
                                               QT_QPA_PLATFORM="offscreen")
        if calendar_dir is None:
            del self.environment["VANTOREL_CALENDAR_DIR"]
        else:
            self.environment["VANTOREL_CALENDAR_DIR"] = f"{self.home}/{calendar_dir}"
        self.busy = None if busy is None else f"{self.home}/{busy}"
        self.processes = []

    def start(self, binary):
        self.processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={bus_address(self.home)}"],
            stdout=subprocess.DEVNULL))
        client = bus_client(self.home)
        self.processes.append(subprocess.Popen([sys.executable, f"{HERE}/tray-host.py"], env=self.environment))
        deadline = time.monotonic() + 30
        while not has_owner(client, "org.kde.StatusNotifierWatcher"):
            if time.monotonic() > deadline:
                sys.exit("the tray never took its name on the bus")
            time.sleep(0.05)
        self.application = subprocess.Popen([binary], env=self.environment, stdout=subprocess.DEVNULL,
                                            stderr=open(f"{self.home}/log", "wb"))
        self.processes.append(self.application)
        deadline = time.monotonic() + 120
        while not has_owner(client, SERVICE):
            if self.application.poll() is not None or time.monotonic() > deadline:
                sys.exit(f"{self.name}: the application never took its name on the bus")
            time.sleep(0.05)

    def end(self):
        end(self.processes, self.home, self.config)


# The most a run with its folder missing may cost, against the same busy home with the folder
# present.
MOST = 1.2


def verdicts(measured, reference, names):
    """Prints whether each named run costs at most MOST times the reference's processor time;
    true when all do."""
    base_cpu, base_woken = measured[reference]
    passed = True
    for name in names:
        cpu, woken_ = measured[name]
        ratio = cpu / base_cpu if base_cpu > 0 else float("inf")
        meets = ratio <= MOST
        passed = passed and meets
        print(f"{'PASS' if meets else 'FAIL'}: {name}: {ratio:.2f} times the processor time of {reference} "
              f"(at most {MOST}); {woken_ / base_woken if base_woken else float('inf'):.2f} times its wake-ups")
    return passed


def main():
    binary = os.path.realpath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 20
    display_process = None
    display = None
    runs = [Run("named, missing", "sync/calendars", ""),
            Run("default, missing", None, ".local/share"),
            Run("reference, busy", "calendars", ""),
            Run("reference, quiet", "calendars", None)]
    stop = threading.Event()
    writers = []
    failed = False
    try:
        if subprocess.run(["sh", "-c", "command -v Xvfb"], stdout=subprocess.DEVNULL).returncode == 0:
            reading, writing = os.pipe()
            display_process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writing), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                pass_fds=(writing,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(writing)
            with os.fdopen(reading) as f:
                display = f.readline().strip() or None
        for run in runs:
            if display:
                run.environment.update(QT_QPA_PLATFORM="xcb", DISPLAY=f":{display}")
            run.start(binary)
        # Settled: every run used under a twentieth of a second in two seconds, at most three minutes.
        deadline = time.monotonic() + 180
        before = [processor_seconds(run.application.pid) for run in runs]
        while time.monotonic() < deadline:
            time.sleep(2)
            now = [processor_seconds(run.application.pid) for run in runs]
            if all(b - a < 0.05 for a, b in zip(before, now)):
                break
            before = now
        for run in runs:
            if run.busy is not None:
                writers.append(threading.Thread(target=saves, args=(run.busy, rate, stop)))
                writers[-1].start()
        time.sleep(2)  # the first saves' notices taken
        first = [(processor_seconds(run.application.pid), wake_ups(run.application.pid)) for run in runs]
        load = os.getloadavg()
        time.sleep(seconds)
        last = [(processor_seconds(run.application.pid), wake_ups(run.application.pid)) for run in runs]
        stop.set()
        for writer in writers:
            writer.join()
        print(f"{seconds:.0f} s measured, {rate:g} saves a second in the busy folders, "
              f"platform: {'xcb' if display else 'offscreen'}, load before {load}, after {os.getloadavg()}")
        measured = {}
        for run, (cpu_a, counts_a), (cpu_b, counts_b) in zip(runs, first, last):
            every, main = woken(run.application.pid, counts_a, counts_b)
            measured[run.name] = (cpu_b - cpu_a, every)
            made = "made" if os.path.isdir(run.environment.get(
                "VANTOREL_CALENDAR_DIR", f"{run.home}/.local/share/vantorel/calendars")) else "missing"
            print(f"{run.name:18} (folder {made:7}): {cpu_b - cpu_a:.3f} s of processor time = "
                  f"{100 * (cpu_b - cpu_a) / seconds:.3f} % of a core; wake-ups a second: "
                  f"{every / seconds:.1f} of the threads that ran throughout, {main / seconds:.1f} "
                  f"of the main thread")
        failed = not verdicts(measured, "reference, busy", ["named, missing", "default, missing"])
    finally:
        stop.set()
        for writer in writers:
            writer.join()
        for run in runs:
            run.end()
        if display_process:
            display_process.kill()
            display_process.wait()
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
