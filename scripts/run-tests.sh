#!/usr/bin/env bash
# Installs what the project needs, builds it, and runs every test. Arguments go to the CMake
# configure step (CI passes -DCUVO_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
