#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the .clang-format at the root; `clang-format -i FILE`
# fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run -Werror
