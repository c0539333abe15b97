#!/usr/bin/env bash
# Installs what is missing, builds the program (Release; not the tests or the benchmarks), lays out the data folder
# on first start and starts Marvolen. The benchmarks build through bench/run_all.sh, the tests through ./test.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVOLEN_BUILD_BENCHMARKS=ON
cmake --build "$top/build/release" --target marvolen
# The floating window stays on top and is placed freely only under X11: on a Wayland session it runs on XWayland.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=xcb
fi
exec "$top/build/release/src/app/marvolen" "$@"
