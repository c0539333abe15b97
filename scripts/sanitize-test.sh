#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (build/asan) and runs the
# whole suite headless, as test.sh does: a memory error or undefined behaviour ends the test that meets it, and
# the run fails. Extra arguments go to ctest (-R pattern, say).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/asan"
jobs=${MARVOLEN_JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The tools the build runs (the starter library builder) are instrumented too. Leaks are reported: the suite has
# none of its own; what libraries outside the program keep to the end is listed in lsan.supp.
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARVOLEN_WARNINGS_AS_ERRORS=ON \
    -DMARVOLEN_SANITIZE=ON -DMARVOLEN_BUILD_BENCHMARKS=OFF "${launcher[@]}"
cmake --build "$build" -j "$jobs"

# shellcheck source=scripts/headless-env.sh
source "$top/scripts/headless-env.sh"
cd "$build"
ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
