#!/usr/bin/env bash
# Start-up benchmark: the time from process start to the first sentence shown, with the starter library and the
# designed waits (splash, greeting, the cycle's first delay) taken out, against the start-up of an empty Qt
# window on the same machine. Goal: under 1.5 times the empty window.
# Usage: bench/startup/run_startup_bench.sh [build folder, default build/release] [runs, default 5]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/release}
runs=${2:-5}
for needed in src/app/marvolen bench/startup/bench_empty_window share/starter/Marvolen.mdb; do
    if [[ ! -e $build/$needed ]]; then
        echo "missing $build/$needed: build the whole tree first (cmake --build $build)" >&2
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

# Both programs report the time from the moment the script started them to their window shown; exiting is not
# part of the start-up.
empty=()
work=()
for _ in $(seq "$runs"); do
    line=$(MARVOLEN_BENCH_T0=$(now_ms) timeout -k 5 60 "$build/bench/startup/bench_empty_window" 2>/dev/null | grep '^shown after')
    empty+=($(sed -E 's/shown after ([0-9.]+) ms/\1/' <<<"$line"))

    line=$(MARVOLEN_BENCH_T0=$(now_ms) MARVOLEN_HOME="$scratch/home" timeout -k 5 60 "$build/src/app/marvolen" --startup-benchmark \
        2>/dev/null | grep '^startup:')
    work+=($(sed -E 's/.*work (-?[0-9.]+) ms.*/\1/' <<<"$line"))
done
e=$(printf '%s\n' "${empty[@]}" | median)
w=$(printf '%s\n' "${work[@]}" | median)
echo "empty Qt window: median ${e} ms over ${runs} runs"
echo "Marvolen to the first sentence, designed waits apart: median ${w} ms over ${runs} runs"
awk -v w="$w" -v e="$e" 'BEGIN {printf "ratio: %.2f (goal: under 1.50)\n", w / e}'
