#!/usr/bin/env bash
# Idle benchmark: what the running program costs while the learner does nothing, on a virtual X display with a
# window manager and SDL's dummy sound driver (a device that wakes like a real one, without a sound card).
# Two phases of the same run: the sentence cycle running (sentences shown and read aloud), then paused (space).
# For each: wake-ups a second (voluntary and involuntary context switches summed over all the process's threads)
# and CPU (user + system time of all threads, from /proc/<pid>/stat), with the X server's CPU over the same time.
# Goals: paused at most 5 wake-ups a second and 0.02 CPU-seconds a minute; cycling at most 1 % CPU.
# Usage: bench/idle/run_idle_bench.sh [build folder, default build/release] [seconds per phase, default 60]
# Needs Xvfb, openbox and xdotool.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/release}
seconds=${2:-60}
app=$build/src/app/marvolen
for needed in "$app" "$build/share/starter/Marvolen.mdb"; do
    if [[ ! -e $needed ]]; then
        echo "missing $needed: build the whole tree first (cmake --build $build)" >&2
        exit 1
    fi
done
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb openbox xdotool)" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/runtime" "$scratch/home" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QT_QPA_PLATFORM=xcb

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
pids+=($xserver)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)

# The learner's data folder is laid out once, as after the first start.
MARVOLEN_HOME="$scratch/home" timeout -k 5 60 "$app" --startup-benchmark >/dev/null 2>&1 || true

MARVOLEN_HOME="$scratch/home" "$app" >/dev/null 2>&1 &
pid=$!
pids+=($pid)

ticks=$(getconf CLK_TCK)
# CPU ticks (user + system) of the whole process: every thread, living or ended.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# The X server's CPU ticks: what the program's drawing costs the display server is shown beside its own.
server_ticks() { awk '{print $14 + $15}' "/proc/$xserver/stat"; }
# Per thread: "tid name switches", to see which thread wakes.
thread_switches() {
    for t in /proc/"$pid"/task/*; do
        awk -v id="${t##*/}" -v name="$({ tr " " _ <"$t/comm"; } 2>/dev/null || true)" \
            '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print id, name, s}' "$t/status" 2>/dev/null ||
            true # a thread that ended meanwhile
    done
}
measure() {
    local name=$1 c0 s0 c1 s1 x0 x1
    thread_switches >"$scratch/threads0"
    c0=$(cpu_ticks)
    x0=$(server_ticks)
    sleep "$seconds"
    c1=$(cpu_ticks)
    x1=$(server_ticks)
    thread_switches >"$scratch/threads1"
    # Summed over the threads alive at the end (a thread started meanwhile counts from 0). A thread that ended
    # meanwhile (an idle pool thread expires after 30 s) takes its count with it, so it is left out.
    s=$(awk 'NR == FNR {before[$1] = $3; next} {s += $3 - ($1 in before ? before[$1] : 0)} END {print s + 0}' \
        "$scratch/threads0" "$scratch/threads1")
    if [[ -n ${IDLE_BENCH_THREADS:-} ]]; then
        # IDLE_BENCH_THREADS=1: the wake-ups of each thread that woke, most first.
        awk -v t="$seconds" 'NR == FNR {before[$1] = $3; next}
            {d = $3 - ($1 in before ? before[$1] : 0); if (d > 0) printf "    %-16s %7.1f wake-ups/s\n", $2, d / t}' \
            "$scratch/threads0" "$scratch/threads1" | sort -k2 -nr
    fi
    # The machine's load average at the end of the phase: on a shared machine the figures move with it.
    awk -v n="$name" -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v s="$s" -v t="$seconds" -v hz="$ticks" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
        printf "%-8s %7.1f wake-ups/s  %6.3f CPU-s/min  %5.2f %% CPU  X server %5.2f %% CPU  (%d s, load average %s)\n", n, s / t, c / hz * 60 / t, 100 * c / hz / t, 100 * x / hz / t, t, load
    }'
}

# Past the splash, the greeting and the first sentences.
sleep 15
kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
measure cycling

# Space on the floating window (its title is the program's name alone) pauses the cycle.
window=
for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Marvolen$' 2>/dev/null | head -1)
    [[ -n $window ]] && break
    sleep 0.2
done
[[ -n $window ]] || { echo "the floating window was not found" >&2; exit 1; }
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" space
sleep 5
measure paused
