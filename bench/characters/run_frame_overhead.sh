#!/usr/bin/env bash
# What one painted frame of a character-sized translucent, frameless, always-on-top window costs besides its
# drawing, per Qt window kind: bench_frame_overhead repaints the window 25 times a second with one of two prepared
# pictures and prints the process's CPU, the X server's and the compositor's CPU and the context switches per
# painted frame. Every kind runs once per round, the rounds one after the other (interleaved), on a display of its
# own (Xvfb 1280x800x24 with openbox, and xcompmgr unless COMPOSITOR=no); the medians follow the runs.
# Usage: bench/characters/run_frame_overhead.sh [build folder, default build/release] [rounds, default 3]
#        [seconds a run, default 30]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/release}
rounds=${2:-3}
seconds=${3:-30}
program=$build/bench/characters/bench_frame_overhead
if [[ ! -x $program ]]; then
    echo "missing $program: build the tree with -DMARVOLEN_BUILD_BENCHMARKS=ON first" >&2
    exit 1
fi

pids=()
scratch=$(mktemp -d)
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# A display number nobody uses.
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=("$!")
compositor=
if [[ ${COMPOSITOR:-yes} != no ]]; then
    sleep 0.5
    DISPLAY=$display xcompmgr >/dev/null 2>&1 &
    compositor=$!
    pids+=("$compositor")
fi
sleep 1

export DISPLAY=$display QT_QPA_PLATFORM=xcb
echo "compositor: ${COMPOSITOR:-yes}, $rounds rounds of $seconds s"
kinds=(idle widget-update widget-repaint rasterwindow backingstore widget-update-no-mitshm widget-small)
for round in $(seq "$rounds"); do
    for kind in "${kinds[@]}"; do
        load=$(cut -d' ' -f1 /proc/loadavg)
        if [[ $kind == widget-update-no-mitshm ]]; then
            line=$(QT_XCB_NO_MITSHM=1 "$program" widget-update "$seconds" "$server" $compositor 2>/dev/null)
            line=${line/kind=widget-update/kind=$kind}
        else
            line=$("$program" "$kind" "$seconds" "$server" $compositor 2>/dev/null)
        fi
        echo "round=$round load=$load $line" | tee -a "$scratch/runs"
    done
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
field() { grep -o " $1=[^ ]*" | cut -d= -f2; }
echo "medians per painted frame (per tick for idle): kind, process us, X server us, both, compositor us, process"
echo "context switches, X server context switches"
for kind in "${kinds[@]}"; do
    runs=$(grep " kind=$kind " "$scratch/runs")
    echo "$kind $(field proc_us <<<"$runs" | median) $(field x_us <<<"$runs" | median)" \
        "$(field sum_us <<<"$runs" | median) $(field comp_us <<<"$runs" | median)" \
        "$(field csw <<<"$runs" | median) $(field x_csw <<<"$runs" | median)"
done
