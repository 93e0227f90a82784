#!/usr/bin/env bash
# Quick start:  ./build.sh demo   builds everything and runs `yurayu demo`
#               ./build.sh test   builds everything and runs the whole test suite
#                                 (normal build, then address+undefined and thread sanitizer builds)
# Other verbs:  ./build.sh build | bench [FILTER] | sanitize address,undefined|thread
# Missing Debian packages are installed when run as root; otherwise the one line to run is printed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_ROOT="${YURAYU_BUILD_ROOT:-$ROOT/build}"
JOBS="${YURAYU_JOBS:-$(nproc)}"

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/install-web.sh"

GENERATOR=()
if command -v ninja >/dev/null 2>&1; then GENERATOR=(-G Ninja); fi

configure_and_build() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" "${GENERATOR[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() { # dir
  ctest --test-dir "$1" -j "$JOBS" --output-on-failure --timeout 600
}

# One sanitizer build and its tests, built and run the same way by `test` and `sanitize`, so that
# a sanitizer run on its own finds what the test command finds: address+undefined in Debug, the
# thread sanitizer with optimisation (it is slow enough without -O0), and every report fatal.
sanitized_build_and_test() { # address,undefined | thread
  case "$1" in
    address,undefined)
      configure_and_build "$BUILD_ROOT/asan" -DCMAKE_BUILD_TYPE=Debug -DYURAYU_SANITIZE=address,undefined -DYURAYU_BUILD_BENCHMARKS=OFF
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$ROOT/scripts/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_tests "$BUILD_ROOT/asan"
      ;;
    thread)
      configure_and_build "$BUILD_ROOT/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYURAYU_SANITIZE=thread -DYURAYU_BUILD_BENCHMARKS=OFF
      TSAN_OPTIONS=halt_on_error=1 run_tests "$BUILD_ROOT/tsan"
      ;;
    *)
      echo "sanitize: expected address,undefined or thread, got '$1'" >&2
      exit 2
      ;;
  esac
}

verb="${1:-demo}"; shift || true
case "$verb" in
  build)
    configure_and_build "$BUILD_ROOT/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  demo)
    configure_and_build "$BUILD_ROOT/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "$BUILD_ROOT/release/bin/yurayu" demo --out "${YURAYU_DEMO_OUT:-$ROOT/out/demo}" "$@"
    ;;
  test)
    "$ROOT/scripts/install-validator.sh" || echo "note: glTF validator not available; its checks are skipped"
    configure_and_build "$BUILD_ROOT/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests "$BUILD_ROOT/release"
    sanitized_build_and_test address,undefined
    sanitized_build_and_test thread
    ;;
  sanitize)
    sanitized_build_and_test "${1:-address,undefined}"
    ;;
  bench)
    configure_and_build "$BUILD_ROOT/bench" -DCMAKE_BUILD_TYPE=Release -DYURAYU_BUILD_TESTS=OFF
    for b in "$BUILD_ROOT"/bench/bin/*Benchmarks; do
      "$b" ${1:+--benchmark_filter="$1"}
    done
    ;;
  *)
    echo "usage: $0 demo|test|build|bench [FILTER]|sanitize [address,undefined|thread]" >&2
    exit 2
    ;;
esac
