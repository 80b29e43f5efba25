#!/usr/bin/env bash
# Checks packages.txt's three sets: run's is part of package's, package's of test's; run's holds what the game's package needs; test's holds every package the tests and benchmarks name or run.
# usage: package_sets.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: package_sets.sh SOURCE_DIR}
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

mapfile -t run_set < <(bash "$src/build.sh" packages run | awk '{print $1}')
mapfile -t package_set < <(bash "$src/build.sh" packages package | awk '{print $1}')
mapfile -t test_set < <(bash "$src/build.sh" packages test | awk '{print $1}')
[ ${#run_set[@]} -gt 0 ] || fail "build.sh packages run lists no package"
in_set() { # in_set NAME SET...
  local name=$1 each
  shift
  for each in "$@"; do [ "$each" = "$name" ] && return 0; done
  return 1
}

for pkg in "${run_set[@]}"; do
  in_set "$pkg" "${package_set[@]}" || fail "$pkg is in the run set but not in the package set"
done
for pkg in "${package_set[@]}"; do
  in_set "$pkg" "${test_set[@]}" || fail "$pkg is in the package set but not in the test set"
done

# A player who runs the game from the sources needs what its package depends on and recommends.
packaged=$(sed -n -e 's/^set(CPACK_DEBIAN_PACKAGE_\(DEPENDS\|RECOMMENDS\) "\{0,1\}\([^")]*\)"\{0,1\})$/\2/p' \
  "$src/packaging/CMakeLists.txt" | tr ',' '\n' | awk '{print $1}')
[ -n "$packaged" ] || fail "no package Depends or Recommends found in packaging/CMakeLists.txt"
for pkg in $packaged; do
  in_set "$pkg" "${run_set[@]}" || fail "the game's package needs $pkg, which the run set lacks"
done

# The package a command comes from, as dpkg knows it (its /bin path on a merged /usr).
package_of() {
  local path
  path=$(command -v "$1") || return 1
  { dpkg -S "$path" 2>/dev/null || dpkg -S "/bin/$1" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null; } |
    head -n1 | cut -d: -f1
}
essential() {
  [ "$(dpkg-query -W -f='${Essential}' "$1" 2>/dev/null)" = yes ]
}
cd "$src" || exit 1
named=0

# Packages the tests and benchmarks name in their messages (not their comments): "Debian package NAME".
while read -r pkg; do
  named=$((named + 1))
  in_set "$pkg" "${test_set[@]}" || fail "the tests name the Debian package $pkg, which the test set lacks"
done < <(grep -rhE 'Debian package [a-z0-9]' tests bench | grep -vE '^[[:space:]]*(#|//)' |
  grep -oE 'Debian package [a-z0-9][a-z0-9.+-]*[a-z0-9]' | awk '{print $3}' | sort -u)

# "need COMMAND PACKAGE" in the desktop scripts: the package is in the set and holds the command.
while read -r cmd pkg; do
  named=$((named + 1))
  in_set "$pkg" "${test_set[@]}" || essential "$pkg" || fail "a test needs $cmd from $pkg, which the test set lacks"
  owner=$(package_of "$cmd") || { fail "$cmd, which a test needs, is not installed"; continue; }
  [ "$owner" = "$pkg" ] || fail "a test says $cmd comes with $pkg, but dpkg says $owner"
done < <(grep -rhoE '^[[:space:]]*need [^[:space:]]+ [a-z0-9][a-z0-9.+-]*' tests bench | awk '{print $2, $3}' | sort -u)

# Programs the test and benchmark builds look for: each from a package of the set, or an essential one.
while read -r cmd; do
  named=$((named + 1))
  owner=$(package_of "$cmd") || { fail "$cmd, which the test build looks for, is not installed"; continue; }
  in_set "$owner" "${test_set[@]}" || essential "$owner" ||
    fail "the test build runs $cmd from $owner, which the test set lacks"
done < <(find tests bench -name CMakeLists.txt -exec cat {} + | tr '\n' ' ' |
  grep -oE 'find_program\([A-Za-z0-9_{}$]+ [A-Za-z0-9_.+-]+' | awk '{print $2}' | sort -u)
# "tolp_require_program(VAR COMMAND PACKAGE)": the package is in the set and holds the command, as
# the configure's message says.
while read -r cmd pkg; do
  named=$((named + 1))
  in_set "$pkg" "${test_set[@]}" || essential "$pkg" || fail "the test build needs $cmd from $pkg, which the test set lacks"
  owner=$(package_of "$cmd") || { fail "$cmd, which the test build needs, is not installed"; continue; }
  [ "$owner" = "$pkg" ] || fail "the test build says $cmd comes with $pkg, but dpkg says $owner"
done < <(find tests bench -name CMakeLists.txt -exec cat {} + |
  sed -n 's/^[[:space:]]*tolp_require_program([A-Za-z0-9_]* \([^ ]*\) \([^ )]*\))$/\1 \2/p' | sort -u)

[ "$named" -ge 10 ] || fail "only $named packages and programs found in the tests: the search is broken"
if [ "$failures" -gt 0 ]; then
  echo "$failures problems in packages.txt's sets" >&2
  exit 1
fi
echo "ok   run set (${#run_set[@]} packages) within the package set (${#package_set[@]}), within the test set (${#test_set[@]}); $named names and programs of the tests covered"
