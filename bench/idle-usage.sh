#!/bin/sh
# Runs the built application for a while over a calendar folder shaped like a busy work calendar
# (calendar-folder.py: about 4 KB per event, notes, a zone per file, repeating events with
# exceptions, plus to-dos; events gathered over three years, or over WEEKS weeks when set: WEEKS=3
# puts a third of them in the coming week) with its own session bus and a tray, and reports its resident memory and the
# processor time it used, the two-minute refreshes included. Resident memory counts every page the
# process maps, shared libraries whole; its proportional share (Pss) divides each shared page
# among the processes that map it. Nothing falls due during the run:
# an alert on screen is not idle.
# On its own X server (Xvfb) when there is one, offscreen otherwise or when PLATFORM=offscreen.
# Usage: [PLATFORM=offscreen|xcb] [WEEKS=n] idle-usage.sh <binary> [seconds] [events] [to-dos]
set -eu

binary=$(realpath "$1")
seconds=${2:-600}
events=${3:-10000}
todos=${4:-500}
here=$(dirname "$(realpath "$0")")
home=$(mktemp -d)
pid=
bus=
tray=
display=
cleanup() {
    for p in $pid $tray $bus $display; do kill "$p" 2>/dev/null || true; done
    for p in $pid $tray $display; do wait "$p" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$home/calendars" "$home/runtime" "$home/config/vantorel" "$home/data" "$home/cache"
chmod 700 "$home/runtime"
# A user past the first run: the application starts in the tray, not on its welcome window.
printf '{"values":{"onboardingCompleted":{"t":"bool","v":true}},"version":1}\n' >"$home/config/vantorel/settings.json"
python3 "$here/calendar-folder.py" "$home/calendars" "$events" "$todos" $((seconds + 600)) "${WEEKS:-156}"

bus_address="unix:path=$home/runtime/bus"
bus=$(dbus-daemon --session --fork --nopidfile --address="$bus_address" --print-pid)
# A tray to live in, as on a user's desktop: without one the main window opens.
DBUS_SESSION_BUS_ADDRESS="$bus_address" /usr/bin/python3 "$here/tray-host.py" &
tray=$!

platform=${PLATFORM:-}
if [ -z "$platform" ]; then
    platform=offscreen
    command -v Xvfb >/dev/null 2>&1 && platform=xcb
fi
if [ "$platform" = xcb ]; then
    mkfifo "$home/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
    display=$!
    number=$(head -n 1 "$home/display")
fi

env QT_QPA_PLATFORM=$platform DISPLAY=":${number:-0}" HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    VANTOREL_CALENDAR_DIR="$home/calendars" VANTOREL_USER_EMAILS=me@example.com \
    DBUS_SESSION_BUS_ADDRESS="$bus_address" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$home/runtime/none" \
    "$binary" >"$home/log" 2>&1 &
pid=$!

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss() { awk '/VmRSS/ { print $2 }' "/proc/$pid/status"; }
pss() { awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup"; }

# Start-up: the first read of the folder. Settled once two seconds pass with under 0.05 s used.
sleep 5
waited=5
previous=$(cpu)
while [ "$waited" -lt 180 ]; do
    sleep 2
    waited=$((waited + 2))
    now=$(cpu)
    [ $((now - previous)) -lt $((ticks / 20)) ] && break
    previous=$now
done
first=$(cpu)
first_rss=$(rss)
first_pss=$(pss)

# Resident memory once a minute; the refresh runs every two minutes.
elapsed=0
samples=
while [ "$elapsed" -lt "$seconds" ]; do
    step=$((seconds - elapsed < 60 ? seconds - elapsed : 60))
    sleep "$step"
    elapsed=$((elapsed + step))
    kill -0 "$pid" 2>/dev/null || { echo "the application ended early:"; cat "$home/log"; exit 1; }
    samples="$samples $(($(rss) / 1024))"
done
last=$(cpu)
last_rss=$(rss)
last_pss=$(pss)
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")

awk -v a="$first" -v b="$last" -v t="$ticks" -v s="$seconds" -v n="$events" -v d="$todos" \
    -v fr="$first_rss" -v lr="$last_rss" -v fp="$first_pss" -v lp="$last_pss" -v p="$peak" -v w="$waited" -v q="$platform" -v m="$samples" -v k="${WEEKS:-156}" 'BEGIN {
    printf "events: %d over %d weeks, to-dos: %d, platform: %s, session bus: own\n", n, k, d, q
    printf "start-up (first %d s): %.2f s of processor time\n", w, a / t
    printf "over %d s after start-up: %.2f s of processor time = %.3f %% of one core\n", s, (b - a) / t, 100 * (b - a) / t / s
    printf "resident memory: %.1f MB after start-up, %.1f MB at the end (peak %.1f MB)\n", fr / 1024, lr / 1024, p / 1024
    printf "proportional share (Pss): %.1f MB after start-up, %.1f MB at the end\n", fp / 1024, lp / 1024
    printf "resident memory each minute (MB):%s\n", m
}'
