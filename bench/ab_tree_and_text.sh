#!/usr/bin/env bash
# The dictation tree and the reader's 4 MB text before and after a change: bench_dictation_tree and the reader's
# BM_ShowLargeText (each beside its yardstick, in the same run) of two Release trees, run in turn (A, B, A, B, ...),
# so that both see the same machine load. Each run prints the load average before it and, per benchmark, the
# benchmark thread's CPU time and its ratio to the yardstick.
# Usage: bench/ab_tree_and_text.sh <before build folder> <after build folder> [rounds, default 3]
set -euo pipefail
before=$1
after=$2
rounds=${3:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"

# Prints "name cpu ms" for each benchmark and the ratio of each to its yardstick.
figures() {
    python3 -c '
import json, sys
runs = {b["name"]: b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"]}
for name, cpu in runs.items():
    line = "  %-28s %9.1f ms CPU" % (name, cpu)
    if not name.endswith("Yardstick") and name + "Yardstick" in runs:
        line += "   %.2f x its yardstick" % (cpu / runs[name + "Yardstick"])
    print(line)
'
}

for round in $(seq "$rounds"); do
    for side in before after; do
        build=$before
        [[ $side == after ]] && build=$after
        echo "== round $round, $side ($build), load $(cut -d' ' -f1-3 /proc/loadavg)"
        QT_QPA_PLATFORM=offscreen "$build/bench/dictation/bench_dictation_tree" --benchmark_min_time=2 \
            --benchmark_format=json 2>/dev/null | figures
        rm -rf "$scratch/home" && mkdir -p "$scratch/home"
        HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen \
            "$build/bench/reader/bench_reader" --benchmark_filter='ShowLargeText' --benchmark_min_time=2 \
            --benchmark_format=json 2>/dev/null | figures
    done
done
