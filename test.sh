#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARVOLEN_WARNINGS_AS_ERRORS=ON
cmake --build "$build"
# shellcheck source=scripts/headless-env.sh
source "$top/scripts/headless-env.sh"
cd "$build"
ctest --output-on-failure --timeout 120 -j "$(nproc)"
