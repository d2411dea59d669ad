#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and runs every test: unit and scenario tests, the install
# and package tests, the window tests under Xvfb, the unit and scenario
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# tests that use threads under ThreadSanitizer, the figure-reader fuzzer for a
# short bounded time (built in the same sanitizer tree), and the WebAssembly
# build's tests under Node and its page in headless Chromium.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
phase() { echo "=== $1 (at ${SECONDS}s)"; }
phase "set-up"
"$root/scripts/setup.sh"
phase "licenses"
"$root/scripts/checkLicenses.sh"
phase "build"
"$root/scripts/build.sh" build
phase "unit and scenario tests"
(cd build && ctest --output-on-failure -j2)
# Installed as a user installs it, in scratch folders: cmake --install into
# a prefix, and the Debian package (built, never installed here).
for t in "$root"/tests/install/*.sh; do
  phase "install test $(basename "$t")"
  bash "$t" "$root/build"
done
# The platform checks first: they start the GL stack without a window, so the
# editor's first start under Xvfb does not also pay for loading it cold.
for t in "$root"/tests/window/platform.sh "$root"/tests/window/*.sh; do
  [ -e "$t" ] || continue
  case "$t" in */platform.sh) [ -n "${platformDone:-}" ] && continue; platformDone=1 ;; esac
  phase "window test $(basename "$t")"
  # A window test that fails is run once more, so that one failure does not
  # hide every other result; the failure is reported, never passed over.
  log=$(mktemp)
  status=0
  bash "$t" "$root/build" > "$log" 2>&1 || status=$?
  cat "$log"
  why=$(grep -m1 '^FAIL' "$log" || tail -n 1 "$log")
  rm -f "$log"
  if [ "$status" -ne 0 ]; then
    echo "FLAKE: window test $(basename "$t") failed once (status $status: $why); running it again"
    bash "$t" "$root/build"
  fi
done
# The WebAssembly build, under Node: the physics' own tests, and the runner
# giving the native runner's bytes.
phase "WebAssembly build"
"$root/scripts/buildWeb.sh" build-web
phase "WebAssembly tests"
bash "$root/tests/web/physics.sh" "$root/build-web"
bash "$root/tests/web/runner.sh" "$root/build" "$root/build-web"
bash "$root/tests/web/browser.sh" "$root/build-web"
phase "sanitizer build"
CC=clang CXX=clang++ "$root/scripts/build.sh" build-sanitize -DTUMBLA_SANITIZE=ON -DTUMBLA_FUZZ=ON \
  -DTUMBLA_WITH_SDL=OFF -DTUMBLA_WITH_BENCH=OFF
phase "unit and scenario tests under the sanitizers"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2)
# The tests whose work crosses threads: the task runner and its pool, the
# physics on helpers, the history's snapshots and block store, the rewind
# record, the recovery writer and snapshots written on another thread. A
# race ends the test as a failure. The jelly grids and the samples played
# whole are left out: under the sanitizer they take minutes each, and their
# threads are those of the physics tests here. About a minute and a half on
# two cores.
threaded='^(taskRunner|workerPool|threadChoice|physicsStep|physicsDeterminism|physicsScenario|'
threaded+='helpers/physicsExactness|scalarKernels/physicsExactness|physicsExactness|blockMemory|boundedHistory|'
threaded+='historyParts|historyRandom|undoRedo|rewind|playback|recovery|recoveryWriter)\.|^figures/sampleFigure\.snapshotWrites'
phase "ThreadSanitizer build"
CC=clang CXX=clang++ "$root/scripts/build.sh" build-tsan -DTUMBLA_TSAN=ON \
  -DTUMBLA_WITH_SDL=OFF -DTUMBLA_WITH_BENCH=OFF
phase "tests that use threads under ThreadSanitizer"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j2 -R "$threaded")
phase "fuzzing the figure reader"
bash "$root/scripts/fuzz.sh" 30 "$root/build-sanitize"
phase "done"
echo "all tests passed"
