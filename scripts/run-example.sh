#!/usr/bin/env bash
# Installs what the project needs, builds it, and imports the example recipe page.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target cuvo-import
"$build"/apps/cuvo-import/cuvo-import page examples/lemon-tart.html --url https://example.org/recipes/lemon-tart
