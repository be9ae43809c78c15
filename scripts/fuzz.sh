#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS [libFuzzer options...]
#     Builds the fuzzing build (build/fuzz: clang, libFuzzer, AddressSanitizer and
#     UndefinedBehaviorSanitizer) and fuzzes one target for that long, starting from its corpus in the tree
#     (tests/fuzz/corpus/TARGET) and its saved reproducers (tests/fuzz/reproducers/TARGET). New inputs go to
#     build/fuzz/work/TARGET, failing inputs to build/fuzz/artifacts/TARGET; the tree is not written.
# fuzz.sh check [SECONDS]
#     Runs every target once over each file of its corpus and its reproducers, then fuzzes each for
#     SECONDS (default 3). Fails at the first input that fails.
# fuzz.sh list
#     Names the targets.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build/fuzz
corpora=$root/tests/fuzz/corpus
reproducers=$root/tests/fuzz/reproducers
targets=(pack text objects scene bmfont image saves vorbis theora script)

export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${FUZZ_UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Every run is bounded: an input that takes 10 s (a hang) or 2 GB fails like a crash. An object file runs
# nine frames of a scene, well under a tenth of a second: the objects target itself fails one that takes a
# second of the processor's time, which a machine busy with other work does not stretch as it does the
# clock's.
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048)

configure() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_FUZZ=ON \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
}

known() {
    local t
    for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done
    echo "fuzz.sh: no target $1 (targets: ${targets[*]})" >&2
    exit 2
}

inputs() { # every file of the target's corpus and reproducers
    find "$corpora/$1" "$reproducers/$1" -type f 2>/dev/null | sort
}

fuzz() { # fuzz TARGET SECONDS [options]
    local target=$1 seconds=$2
    shift 2
    mkdir -p "$build/work/$target" "$build/artifacts/$target" "$corpora/$target" "$reproducers/$target"
    (cd "$build/work" && "$build/tests/fuzz/fuzz_$target" "${limits[@]}" -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" "$@" \
        "$build/work/$target" "$corpora/$target" "$reproducers/$target")
}

case "${1:-}" in
    list)
        echo "${targets[@]}"
        ;;
    check)
        seconds=${2:-3}
        configure
        cmake --build "$build" -j "${JOBS:-$(nproc)}"
        for target in "${targets[@]}"; do
            mapfile -t files < <(inputs "$target")
            echo "== fuzz_$target: ${#files[@]} saved inputs, then ${seconds} s of fuzzing"
            if [ ${#files[@]} -gt 0 ]; then
                (cd "$build" && "$build/tests/fuzz/fuzz_$target" "${limits[@]}" "${files[@]}" >"$build/check-$target.log" 2>&1) || {
                    tail -n 40 "$build/check-$target.log"
                    exit 1
                }
            fi
            rm -rf "$build/work/$target"
            fuzz "$target" "$seconds" >"$build/check-$target.log" 2>&1 || {
                tail -n 40 "$build/check-$target.log"
                echo "fuzz.sh: fuzz_$target failed; the input is in $build/artifacts/$target" >&2
                exit 1
            }
        done
        ;;
    "" | -h | --help)
        sed -n '2,13p' "$0"
        ;;
    *)
        target=$1
        seconds=${2:?fuzz.sh TARGET SECONDS}
        known "$target"
        shift 2
        configure
        cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "fuzz_$target"
        fuzz "$target" "$seconds" "$@"
        ;;
esac
