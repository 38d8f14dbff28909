#!/usr/bin/env bash
# Installs what the project needs, builds it, and shares the example recipe PDF to the sheet.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target cuvo-share
"$build"/apps/cuvo-share examples/recipe.pdf
