#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite: the optimised build, then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

echo "=== layers: no folder includes one above it"
python3 scripts/check_layers.py

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
fuzz_seconds=${FUZZ_SECONDS:-15}

run_preset() {
    local preset=$1 strict=${2:-$werror}
    echo "=== $preset: configure and build"
    cmake --preset "$preset" -DVELMORA_WERROR="$strict" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
}

run_preset default
echo "=== default: tests"
ctest --preset default

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_preset asan
echo "=== asan: tests"
ctest --preset asan

if [ "${SKIP_FUZZ:-0}" != "1" ]; then
    # The fuzz build uses clang, whose extra warnings are not held to -Werror.
    run_preset fuzz OFF
    shopt -s nullglob
    # Every target runs even when one fails, so that one fault does not hide the others.
    failed=()
    for target in build-fuzz/bin/fuzz_*; do
        name=$(basename "$target")
        corpus=build-fuzz/corpus/$name
        # Written by the build from the demo game; new finds go to the first folder only.
        seeds=build-fuzz/seeds/$name
        mkdir -p "$corpus"
        if [ ! -d "$seeds" ]; then
            echo "fuzz: $name has no seeds in $seeds (see fuzz/seed_corpus.cpp)" >&2
            failed+=("$name")
            continue
        fi
        echo "=== fuzz: $name for ${fuzz_seconds}s"
        # Whole demo files run slowly under the sanitizers: favouring the inputs that run fast
        # lets the short runs mutate more than the seeds. One input running 10 s is a hang (the
        # slowest demo file takes well under a second), reported at once rather than after
        # libFuzzer's 20 minutes. A failing input is kept beside the log.
        if "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
            -timeout=10 -entropic_scale_per_exec_time=1 -artifact_prefix="build-fuzz/$name-" \
            "$corpus" "$seeds" 2>build-fuzz/$name.log; then
            grep -o "cov: [0-9]*" build-fuzz/$name.log | tail -1 | sed "s/^/fuzz: $name reached /"
        else
            tail -50 build-fuzz/$name.log
            echo "fuzz: $name failed" >&2
            failed+=("$name")
        fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "fuzz: failed: ${failed[*]}" >&2
        exit 1
    fi
fi
echo "=== all tests passed"
