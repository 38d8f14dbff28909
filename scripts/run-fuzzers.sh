#!/usr/bin/env bash
# Runs each fuzz target of a Clang sanitizer build (default: build-sanitize, which builds them
# with coverage) for a short time on its seeds in fuzz/corpus/<target>, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Any crash or sanitizer report, an input that runs longer than 10 s
# (a hang) or a run past 2 GiB (out of memory) fails; the input that did it is kept in
# <build>/fuzz-findings/. FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
seconds=${FUZZ_SECONDS:-60}
findings=$build/fuzz-findings
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    seeds=fuzz/corpus/$name
    if [[ ! -d $seeds ]]; then
        echo "fuzz_$name: no seeds in $seeds" >&2
        failed+=("$name")
        continue
    fi
    # New inputs go to a folder of their own: the seeds in the repository stay as they are.
    mkdir -p "$work/$name"
    log=$findings/$name.log
    if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work/$name" "$seeds" \
        >"$log" 2>&1; then
        echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
            grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
    else
        echo "fuzz_$name failed:" >&2
        tail -n 60 "$log" >&2
        failed+=("$name")
    fi
done
if ((${#failed[@]})); then
    echo "Fuzz targets that failed: ${failed[*]} (inputs in $findings)" >&2
    exit 1
fi
