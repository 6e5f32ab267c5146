#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo game, and plays it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if cmake --build --preset default --target help | grep -q '^demo:'; then
    cmake --build --preset default --target demo
fi
mkdir -p build/demo
cd build/demo
if [ -f velmora-registry.ini ] && [ -z "${VELMORA_REGISTRY:-}" ]; then
    export VELMORA_REGISTRY="$PWD/velmora-registry.ini"
fi
exec ../bin/velmora "$@"
