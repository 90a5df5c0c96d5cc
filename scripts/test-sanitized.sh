#!/usr/bin/env bash
# scripts/test-sanitized.sh — builds the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (configured once, benchmarks left out) and runs it.
# The first report of either sanitizer, a leak included, fails the test that made it. Then the
# core tests of the code that runs threads (the search and the import on their workers, the
# import's mail parsing and the packing of the originals) and every test of the window under
# ThreadSanitizer, in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [[ ! -f build-asan/CMakeCache.txt ]]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DTOLVARO_SANITIZE=ON -DTOLVARO_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build build-asan --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside Qt's and fontconfig's own libraries only; never the program's code.
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
# The reliability scripts' runs are smaller here: the sanitized program is several times slower.
export TOLVARO_KILL_MESSAGES=10000 TOLVARO_KILLS=6 TOLVARO_FULL_DISK_MESSAGES=10000
(cd build-asan && ctest --output-on-failure --parallel "$(nproc)")

if [[ ! -f build-tsan/CMakeCache.txt ]]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DTOLVARO_SANITIZE_THREADS=ON -DTOLVARO_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build build-tsan --parallel "$(nproc)"
# GLib's allocator then uses malloc, which ThreadSanitizer sees; scripts/tsan.supp says why GLib's
# and Qt's own internals are left out. A forked child (pdftotext for the printouts) execs at once,
# so the threads it inherits do not matter.
export G_SLICE=always-malloc
export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$root/scripts/tsan.supp"
(cd build-tsan && ./tolvaro_core_tests \
  --gtest_filter='SubjectNumbering*:ArchiveStats*:ThreadsByReferences*:JudgingPool*:SearchRun*:SearchOnWorker*:ImportOnWorker*:MessageFieldReader*:MessageStore*:MailParsingPool*:MailFileImport*:OriginalCapture*:OriginalStore*:SubstringIndex*:IndexPrefilter*:IndexedSearch*:FetchRun*:HostGate*:MessagePages*')
# The window's tests: its worker threads (the progress worker, the search and the import) beside
# the window's thread.
(cd build-tsan && ctest --output-on-failure --parallel "$(nproc)" -R '^gui_')
echo "ThreadSanitizer: no reports"
