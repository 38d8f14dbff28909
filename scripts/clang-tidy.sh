#!/usr/bin/env bash
# Runs the .clang-tidy checks over src/ with the compile commands of a configured and built tree
# (default: build; the build makes the Qt sources that the share layer's files include). Any
# finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD_DIR:-build}}
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$PWD/src/"
