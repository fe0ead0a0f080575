#!/usr/bin/env bash
# A longer fuzzing campaign by hand: builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and
# runs each for SECONDS (default 300) on its committed corpus plus a scratch corpus that is kept
# between campaigns and never committed. Prints executions, executions per second and coverage.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET ...]   (targets: load read_figure format_general chart_math chart_interaction day_of_line
#   saved_picture_name date_ticks range_statistics moving_average; all of them by default)
# A crash input is left in the scratch folder as crash-*, timeout-* or oom-*; minimise it with
#   build-fuzz/fuzz/fuzz_TARGET -minimize_crash=1 -runs=10000 FILE
# and add it to fuzz/corpus/<folder>/ with a regression test in tests/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
seconds=${1:-300}
shift || true
targets=("$@")
((${#targets[@]} > 0)) || targets=(load read_figure format_general chart_math chart_interaction day_of_line saved_picture_name date_ticks range_statistics moving_average)
scratch=${FUZZ_SCRATCH:-$PWD/build-fuzz/campaign}

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLBROOK_FUZZ=ON >/dev/null
cmake --build build-fuzz -j 2

corpus_of() {
    case $1 in
        load) echo load ;;
        read_figure) echo figure ;;
        format_general) echo format ;;
        chart_math) echo chart ;;
        chart_interaction) echo chart_interaction ;;
        day_of_line) echo day ;;
        saved_picture_name) echo picture_name ;;
        date_ticks) echo date_ticks ;;
        range_statistics) echo range_statistics ;;
        moving_average) echo moving_average ;;
        *) echo "unknown target: $1" >&2; exit 2 ;;
    esac
}

failed=0
for target in "${targets[@]}"; do
    seeds=fuzz/corpus/$(corpus_of "$target")
    mkdir -p "$scratch/$target"
    log=$scratch/$target.log
    echo "== fuzz_$target for ${seconds}s (log: $log)"
    if ! LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" QT_QPA_PLATFORM=offscreen \
            build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 \
            -print_final_stats=1 -dict=fuzz/figures.dict -artifact_prefix="$scratch/$target-" \
            "$scratch/$target" "$seeds" >"$log" 2>&1; then
        failed=1
        grep -E "ERROR|failed|runtime error|Test unit written" "$log" || tail -20 "$log"
    fi
    grep -E "^#[0-9]+\s+DONE" "$log" || true
    grep -E "stat::(number_of_executed_units|average_exec_per_sec)" "$log" || true
done
exit "$failed"
