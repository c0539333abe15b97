#!/usr/bin/env bash
# Two builds compared like for like, ROUNDS rounds each, the load average printed with every figure:
# - the idle benchmark (bench/idle/run_idle_bench.sh, the sentence cycle then paused): the two programs run at the
#   same time, each on its own virtual display, so that both see the same load;
# - the start-up benchmark (bench/startup/run_startup_bench.sh): the two builds in turn, each against the after
#   build's label window;
# - DisplaySentence on the shown window with the repaint (bench_mainwindow, BM_DisplaySentenceShown, medians of
#   5 repetitions): the two builds in turn on the display in DISPLAY.
# Usage: bench/ab_cycle_and_startup.sh <before build> <after build> [rounds, default 3]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
before=$1
after=$2
rounds=${3:-3}
load() { cut -d' ' -f1-3 /proc/loadavg; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for round in $(seq "$rounds"); do
    echo "== idle, round $round (before and after at the same time)"
    "$top/bench/idle/run_idle_bench.sh" "$before" "${IDLE_SECONDS:-60}" >"$scratch/before" 2>&1 &
    waiting=$!
    "$top/bench/idle/run_idle_bench.sh" "$after" "${IDLE_SECONDS:-60}" >"$scratch/after" 2>&1 || true
    wait "$waiting" || true
    sed 's/^/before: /' "$scratch/before"
    sed 's/^/after:  /' "$scratch/after"
done
for round in $(seq "$rounds"); do
    for side in before after; do
        build=$after
        [[ $side == before ]] && build=$before
        echo "== start-up, round $round, $side"
        LABEL_WINDOW=$after/bench/startup/bench_label_window \
            "$top/bench/startup/run_startup_bench.sh" "$build" "${STARTUP_RUNS:-7}"
    done
done
if [[ -n ${DISPLAY:-} ]]; then
    for round in $(seq "$rounds"); do
        for side in before after; do
            build=$after
            [[ $side == before ]] && build=$before
            echo "== DisplaySentence, round $round, $side (load average $(load))"
            "$build/bench/mainwindow/bench_mainwindow" --benchmark_filter=BM_DisplaySentenceShown \
                --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median || true
        done
    done
fi
