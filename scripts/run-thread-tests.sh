#!/usr/bin/env bash
# Builds with ThreadSanitizer (Clang) only the test programs of the parts that run threads, and
# runs their tests: the share import model's worker and its save thread, the batch pool of
# cuvo-import, the picture read in two bands at once, host lookups and the reaping of children.
# Any report fails. The build folder is the first argument (default: build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tsan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUVO_TSAN=ON -DCUVO_WERROR=ON \
    -DCUVO_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" -j "$(nproc)" --target share_tests apps_tests document_tests platform_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/.ci/tsan.supp"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
    -R '^(ShareImportModel[A-Za-z]*|DesktopHandoff|CuvoImportBatch|PictureTextReader|HostLookup|Process)\.'
