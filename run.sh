#!/usr/bin/env bash
# Installs what is missing, builds a Release build, lays out the data folder on first start and starts Marvolen.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVOLEN_BUILD_BENCHMARKS=ON
cmake --build "$top/build/release"
exec "$top/build/release/src/app/marvolen" "$@"
