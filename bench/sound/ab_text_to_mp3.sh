#!/usr/bin/env bash
# Text to MP3 before and after a change: bench_text_to_mp3 of two Release trees, run in turn (A, B, A, B, ...), so
# that both see the same machine load. Each run prints its own figures and its ratio to the commands, measured in
# the same run.
# Usage: bench/sound/ab_text_to_mp3.sh <before build folder> <after build folder> [rounds, default 3]
#        [runs on 2,000 words per round, default 3] [runs on 20,000 words per round, default 1]
#        [streamed: only the two streamed methods, the layer's and the commands']
set -euo pipefail
before=$1
after=$2
rounds=${3:-3}
small=${4:-3}
large=${5:-1}
methods=${6:-}
for round in $(seq "$rounds"); do
    for side in before after; do
        build=$before
        [[ $side == after ]] && build=$after
        echo "== round $round, $side ($build), load $(cut -d' ' -f1-3 /proc/loadavg)"
        "$build/bench/sound/bench_text_to_mp3" "$small" "$large" $methods
    done
done
