#!/usr/bin/env bash
# Builds the Release tree and runs every benchmark to its end, one after the other; the figures go to the terminal
# (and to the file given with -o). bench_mainwindow needs an X display: a virtual one (Xvfb) is started for it.
# Usage: bench/run_all.sh [-o figures.txt] [build folder, default build/release]
# With BEFORE_BUILD set to another Release tree (say of the commit before a change), the text-to-MP3 benchmark runs
# both trees in turn (bench/sound/ab_text_to_mp3.sh, MP3_ROUNDS rounds, default 3), and so do the dictation tree and
# the reader's 4 MB text (bench/ab_tree_and_text.sh, AB_ROUNDS rounds, default 3), and the idle, start-up and
# sentence display benchmarks (bench/ab_cycle_and_startup.sh, AB_ROUNDS rounds). MP3_METHODS=streamed runs only the
# two streamed text-to-MP3 methods.
# docs/benchmarks.md says what each benchmark measures and holds the last figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=/dev/null
if [[ ${1:-} == -o ]]; then
    out=$2
    shift 2
fi
build=${1:-$top/build/release}

"$top/scripts/install-deps.sh"
"$top/scripts/install-deps.sh" "$top/deps/bench-packages.txt"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVOLEN_BUILD_BENCHMARKS=ON
cmake --build "$build"

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/runtime" "$scratch/home" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch/home" SDL_AUDIODRIVER=dummy

# A display number nobody uses.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done

{
    echo "== $(date -u '+%F %T') on $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "== bench_text_helpers"
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_text_helpers"
    echo "== bench_library"
    QT_QPA_PLATFORM=offscreen "$build/bench/library/bench_library"
    echo "== bench_dictation_tree"
    QT_QPA_PLATFORM=offscreen "$build/bench/dictation/bench_dictation_tree"
    echo "== bench_reader"
    QT_QPA_PLATFORM=offscreen "$build/bench/reader/bench_reader"
    echo "== bench_character_figure"
    QT_QPA_PLATFORM=offscreen "$build/bench/characters/bench_character_figure"
    echo "== what a painted frame of a character window costs (Xvfb, openbox, xcompmgr)"
    "$top/bench/characters/run_frame_overhead.sh" "$build" "${FRAME_ROUNDS:-1}"
    if [[ -n ${BEFORE_BUILD:-} ]]; then
        echo "== dictation tree and the reader's 4 MB text, before and after"
        "$top/bench/ab_tree_and_text.sh" "$BEFORE_BUILD" "$build" "${AB_ROUNDS:-3}"
    fi
    echo "== bench_mainwindow (Xvfb, xcb)"
    DISPLAY=$display "$build/bench/mainwindow/bench_mainwindow"
    echo "== bench_text_to_mp3"
    if [[ -n ${BEFORE_BUILD:-} ]]; then
        "$top/bench/sound/ab_text_to_mp3.sh" "$BEFORE_BUILD" "$build" "${MP3_ROUNDS:-3}" "${MP3_RUNS:-3}" \
            "${MP3_LARGE_RUNS:-1}" ${MP3_METHODS:-}
    else
        "$build/bench/sound/bench_text_to_mp3" "${MP3_RUNS:-3}" "${MP3_LARGE_RUNS:-1}" ${MP3_METHODS:-}
    fi
    echo "== start-up"
    "$top/bench/startup/run_startup_bench.sh" "$build" "${STARTUP_RUNS:-7}"
    echo "== idle (cycling, then paused)"
    "$top/bench/idle/run_idle_bench.sh" "$build" "${IDLE_SECONDS:-60}"
    if [[ -n ${BEFORE_BUILD:-} ]]; then
        echo "== idle, start-up and DisplaySentence, before and after"
        DISPLAY=$display "$top/bench/ab_cycle_and_startup.sh" "$BEFORE_BUILD" "$build" "${AB_ROUNDS:-3}"
    fi
} 2>&1 | tee "$out"
