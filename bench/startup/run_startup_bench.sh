#!/usr/bin/env bash
# Start-up benchmark, two figures against a Qt window showing one label, started the same way on the same machine:
# - work: the time from process start to the first sentence shown, with the starter library and the built-in
#   waits (splash, greeting, the cycle's first delay) taken out, against the label window's time to its first
#   frame. Goal: under 1.5 times the label window.
# - CPU: the CPU time of the whole process (all threads) from the launch to the first sentence, against the label
#   window's CPU time to its first frame. Work moved into a wait still counts here. Goal: at most 3 times.
# The two programs run in turn (interleaved) and the medians are compared; the machine's load average is printed
# before and after, since on a shared machine the figures move with it.
# Usage: bench/startup/run_startup_bench.sh [build folder, default build/release] [runs, default 5]
# LABEL_WINDOW=<program> takes the label window from elsewhere (to compare an older build of the program).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/release}
runs=${2:-5}
label_window=${LABEL_WINDOW:-$build/bench/startup/bench_label_window}
for needed in "$build/src/app/marvolen" "$label_window" "$build/share/starter/Marvolen.mdb"; do
    if [[ ! -e $needed ]]; then
        echo "missing $needed: build the whole tree first (cmake --build $build)" >&2
        exit 1
    fi
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# The launch moment in ms with microseconds, from the shell itself (no process started to read the clock).
now_ms() {
    local us=${EPOCHREALTIME/[.,]/}
    echo "${us:0:-3}.${us: -3}"
}

# The learner's data folder is laid out once, as after the first start.
mkdir -p "$scratch/home"
MARVOLEN_HOME="$scratch/home" timeout -k 5 60 "$build/src/app/marvolen" --startup-benchmark >/dev/null 2>&1 || true

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load)"

# Both programs report the time from the moment the script started them to their window shown; exiting is not
# part of the start-up.
label=()
work=()
label_cpu=()
cpu=()
for _ in $(seq "$runs"); do
    out=$(MARVOLEN_BENCH_T0=$(now_ms) timeout -k 5 60 "$label_window" 2>/dev/null)
    label+=($(sed -nE 's/^shown after ([0-9.]+) ms/\1/p' <<<"$out"))
    label_cpu+=($(sed -nE 's/^cpu ([0-9.]+) ms/\1/p' <<<"$out"))

    line=$(MARVOLEN_BENCH_T0=$(now_ms) MARVOLEN_HOME="$scratch/home" timeout -k 5 60 "$build/src/app/marvolen" --startup-benchmark \
        2>/dev/null | grep '^startup:')
    work+=($(sed -E 's/.*work (-?[0-9.]+) ms.*/\1/' <<<"$line"))
    cpu+=($(sed -E 's/.*cpu ([0-9.]+) ms.*/\1/' <<<"$line"))
done
e=$(printf '%s\n' "${label[@]}" | median)
w=$(printf '%s\n' "${work[@]}" | median)
echo "Qt window with one label: median ${e} ms over ${runs} runs"
echo "Marvolen to the first sentence, built-in waits apart: median ${w} ms over ${runs} runs"
awk -v w="$w" -v e="$e" 'BEGIN {printf "ratio: %.2f (goal: under 1.50)\n", w / e}'
ec=$(printf '%s\n' "${label_cpu[@]}" | median)
c=$(printf '%s\n' "${cpu[@]}" | median)
echo "CPU time, Qt window with one label to its first frame: median ${ec} ms"
echo "CPU time, Marvolen from the launch to the first sentence (all threads): median ${c} ms"
awk -v c="$c" -v e="$ec" 'BEGIN {printf "CPU ratio: %.2f (goal: at most 3.00)\n", c / e}'
echo "load average after: $(load)"
