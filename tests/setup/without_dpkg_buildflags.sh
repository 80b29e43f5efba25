#!/usr/bin/env bash
# Configures and builds the game as on a system without dpkg-buildflags (hidden from PATH): the build says so once and sets the same hardening flags itself.
# usage: without_dpkg_buildflags.sh SOURCE_DIR WORK_DIR
set -uo pipefail
src=${1:?usage: without_dpkg_buildflags.sh SOURCE_DIR WORK_DIR}
work=${2:?usage: without_dpkg_buildflags.sh SOURCE_DIR WORK_DIR}
jobs=$(($(nproc 2>/dev/null || echo 2) > 4 ? 4 : $(nproc 2>/dev/null || echo 2)))
fail() {
  echo "FAIL $*" >&2
  exit 1
}
command -v dpkg-buildflags >/dev/null || fail "dpkg-buildflags is not installed: it comes with the Debian package dpkg-dev"
command -v readelf >/dev/null || fail "readelf is not installed: it comes with the Debian package binutils"

rm -rf "$work"
mkdir -p "$work/bin"
# Every command of PATH but dpkg-buildflags, as links in one folder.
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for program in "$dir"/*; do
    name=${program##*/}
    [ "$name" = dpkg-buildflags ] || [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name" 2>/dev/null
  done
done
PATH="$work/bin" command -v dpkg-buildflags >/dev/null && fail "dpkg-buildflags is still on the test's PATH"

# configure DIR [PATH]: the configure output, with the one line on the hardening flags.
configure() {
  env ${2:+"PATH=$2"} cmake -S "$src" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DTOLP_WERROR=ON >"$1.log" 2>&1 || { cat "$1.log" >&2; fail "configuring $1 failed"; }
}
configure "$work/debian"
configure "$work/other" "$work/bin"
lines=$(grep -c 'Hardening flags' "$work/other.log")
[ "$lines" = 1 ] || fail "the configure output names the hardening flags $lines times, not once"
grep -q 'Hardening flags set directly, as dpkg-buildflags is not installed' "$work/other.log" ||
  fail "the configure output does not say that dpkg-buildflags is missing: $(grep 'Hardening flags' "$work/other.log")"
echo "ok   $(grep 'Hardening flags' "$work/other.log" | sed 's/^-- //')"

# The same hardening flags as dpkg-buildflags gives, less its optimisation level and debug
# information (the build type's business), and plus the position-independent code that Debian's
# compiler makes by default; the paths of the two folders are each their own. A _FORTIFY_SOURCE
# level undone by a later -U_FORTIFY_SOURCE has no effect.
flags_of() {
  sed -n 's/^-- Hardening flags [^:]*: //p' "$1.log" | tr ' ;' '\n\n' | sed -e "s|$1|BUILD|" -e '/^$/d' -e '/^linker:$/d' |
    grep -vxE -- '-g|-O2|-fPIE|-pie' |
    awk '/^-U_FORTIFY_SOURCE$/ { for (i in kept) if (kept[i] ~ /^-D_FORTIFY_SOURCE/) delete kept[i] }
         { kept[NR] = $0 } END { for (i = 1; i <= NR; i++) if (i in kept) print kept[i] }' | sort
}
diff <(flags_of "$work/debian") <(flags_of "$work/other") >"$work/flags.diff" ||
  fail "the flags set directly differ from dpkg-buildflags' (< dpkg-buildflags, > set directly):
$(cat "$work/flags.diff")"
echo "ok   the same flags as from dpkg-buildflags: $(flags_of "$work/debian" | tr '\n' ' ')"

PATH="$work/bin" cmake --build "$work/other" --parallel "$jobs" --target tolp >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log" >&2; fail "the game did not build without dpkg-buildflags"; }
game=$work/other/window/tolp
# Read whole first: grep -q would stop readelf early, which pipefail counts as a failure.
header=$(readelf -h "$game") && segments=$(readelf -lW "$game") && dynamic=$(readelf -dW "$game") &&
  symbols=$(readelf -W --dyn-syms "$game") || fail "readelf cannot read $game"
grep -q 'Type:[[:space:]]*DYN' <<<"$header" || fail "the game is not a position-independent executable"
grep -q GNU_RELRO <<<"$segments" || fail "the game has no read-only relocations"
grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "the game does not bind its symbols at start"
grep -q __stack_chk_fail <<<"$symbols" || fail "the game calls no stack protector"
grep -q '__[a-z]*printf_chk' <<<"$symbols" || fail "the game calls no fortified function"
echo "ok   the game built without dpkg-buildflags: position-independent, read-only relocations, bound at start, stack protected, fortified"
rm -rf "$work"
