#!/bin/sh
# Runs the built application offscreen for a while over a folder of 10,000 events and reports the
# processor time it used once settled and its resident memory.
# Usage: idle-usage.sh <binary> [seconds] [events]
set -eu

binary=$(realpath "$1")
seconds=${2:-60}
events=${3:-10000}
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

mkdir -p "$home/calendars/work" "$home/runtime"
chmod 700 "$home/runtime"
# One event file each, spread over the coming week, starting an hour from now.
python3 - "$home/calendars/work" "$events" <<'PY'
import datetime, sys
folder, count = sys.argv[1], int(sys.argv[2])
start = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0) + datetime.timedelta(hours=1)
step = datetime.timedelta(seconds=7 * 24 * 3600 // count)
fmt = "%Y%m%dT%H%M%SZ"
for i in range(count):
    begin = start + i * step
    end = begin + datetime.timedelta(minutes=30)
    with open(f"{folder}/event-{i}.ics", "w") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\n"
                f"UID:event-{i}\r\nSUMMARY:Meeting {i}\r\nDTSTART:{begin.strftime(fmt)}\r\n"
                f"DTEND:{end.strftime(fmt)}\r\nLOCATION:https://meet.google.com/abc-defg-{i % 1000:03d}\r\n"
                "DESCRIPTION:Agenda: status\\, risks\\, next steps.\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
PY

env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" VANTOREL_CALENDAR_DIR="$home/calendars" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/none" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$home/none" \
    "$binary" >/dev/null 2>&1 &
pid=$!

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# The first read of the folder happens at start; measure afterwards.
sleep 15
first=$(cpu)
startup=$first
sleep "$seconds"
last=$(cpu)
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")

awk -v a="$first" -v b="$last" -v t="$ticks" -v s="$seconds" -v st="$startup" -v r="$rss" -v p="$peak" \
    -v n="$events" 'BEGIN {
    printf "events: %d\n", n
    printf "start-up (first 15 s): %.2f s of processor time\n", st / t
    printf "settled, over %d s: %.2f s of processor time = %.3f %% of one core\n", s, (b - a) / t, 100 * (b - a) / t / s
    printf "resident memory: %.1f MB (peak %.1f MB)\n", r / 1024, p / 1024
}'
