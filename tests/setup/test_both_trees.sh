#!/usr/bin/env bash
# "./build.sh test" builds and tests both trees, GCC's build/ and clang's build-asan/, even when the first fails, and ends with the worse status, naming each tree's failures.
#
# usage: test_both_trees.sh SOURCE_DIR
# A copy of build.sh runs beside an empty package set and a small project of its own, built by the
# real CMake, Ninja, GCC and clang: one of its tests fails when GCC built it, one when clang did.
set -uo pipefail
src=${1:?usage: test_both_trees.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
ok() { echo "ok   $*"; }
bad() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

cp "$src/build.sh" "$work/"
printf '[run]\n[test]\n' >"$work/packages.txt"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(both_trees LANGUAGES CXX)
include(CTest)
foreach(compiler GNU Clang)
  if(CMAKE_CXX_COMPILER_ID STREQUAL compiler)
    add_test(NAME fails_under_${compiler} COMMAND ${CMAKE_COMMAND} -E false)
  else()
    add_test(NAME fails_under_${compiler} COMMAND ${CMAKE_COMMAND} -E true)
  endif()
endforeach()
CMAKE

# run_build_sh: ./build.sh test in the copy; its output in $output, its status in $status.
run_build_sh() {
  output=$(cd "$work" && env -i PATH="$PATH" HOME="$work" bash ./build.sh test 2>&1)
  status=$?
}

run_build_sh
grep -q '^== tests (GCC) ==' <<<"$output" && grep -q '^== tests under ASan and UBSan (clang) ==' <<<"$output" &&
  ok "both trees ran, though the first had a failure" || bad "a tree did not run:
$output"
[ "$status" -eq 8 ] && ok "status 8, ctest's for failed tests" || bad "status $status, not ctest's 8"
grep -qx 'build.sh: failed: tests (GCC) (build/): fails_under_GNU' <<<"$output" &&
  ok "the GCC tree's failure named" || bad "the GCC tree's failure not named:
$output"
grep -qx 'build.sh: failed: tests under ASan and UBSan (clang) (build-asan/): fails_under_Clang' <<<"$output" &&
  ok "the clang tree's failure named" || bad "the clang tree's failure not named:
$output"

# A build-asan/ that GCC configured, as it was before clang built it, is configured anew.
rm -rf "$work/build-asan"
(cd "$work" && CXX=g++ cmake -S . -B build-asan -G Ninja >/dev/null 2>&1) || bad "could not configure build-asan/ with GCC"
run_build_sh
grep -q '^build.sh: build-asan/ was configured with .*, so it is configured anew with clang++$' <<<"$output" &&
  ok "a build-asan/ configured with GCC is configured anew" || bad "build-asan/ was not configured anew:
$output"
grep -qx 'build.sh: failed: tests under ASan and UBSan (clang) (build-asan/): fails_under_Clang' <<<"$output" &&
  ok "and clang built it" || bad "build-asan/ was not built by clang:
$output"

# With nothing failing, the status is 0 and the last line says so.
sed -i 's/COMMAND ${CMAKE_COMMAND} -E false/COMMAND ${CMAKE_COMMAND} -E true/' "$work/CMakeLists.txt"
run_build_sh
[ "$status" -eq 0 ] && [ "$(tail -n 1 <<<"$output")" = "build.sh: every test passed in build/ and build-asan/" ] &&
  ok "all passing: status 0" || bad "all passing, status $status and last line: $(tail -n 1 <<<"$output")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
