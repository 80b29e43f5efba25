#!/usr/bin/env bash
# Renders the manual page with every groff warning on and fails on any; every environment variable the program reads must be named in its ENVIRONMENT section.
# usage: manual_page.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: manual_page.sh SOURCE_DIR}
page=$src/packaging/tolp.6
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}
command -v groff >/dev/null || { echo "FAIL groff is not installed: it comes with the Debian package groff-base" >&2; exit 1; }

# As man renders it for a terminal of 80 columns (lintian's width too), with every warning.
for width in 78 80; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z -rLL=${width}n "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on the manual page at $width columns:
$warnings"
done

for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS"; do
  grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" "$page" || fail "the manual page has no $section section"
done
environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$page")
exit_status=$(sed -n '/^\.SH "\{0,1\}EXIT STATUS/,/^\.SH /p' "$page")
for status in 0 1; do
  grep -qx "\.B $status" <<<"$exit_status" || fail "EXIT STATUS does not give status $status"
done

# The variables the program reads: by Qt's and the C library's calls, and any name of the kinds
# the windowing system and Qt use written as a string in window/ (a table of variables, say).
read_calls='(qgetenv|qEnvironmentVariable[A-Za-z]*|getenv|secure_getenv)\((QByteArrayLiteral\(|QStringLiteral\(|u)?"[A-Z_][A-Z0-9_]*"'
mapfile -t variables < <(
  {
    grep -rhoE "$read_calls" "$src/window" | grep -oE '"[A-Z_][A-Z0-9_]*"'
    grep -rhoE '"(DISPLAY|WAYLAND_[A-Z0-9_]+|XDG_[A-Z0-9_]+|QT_[A-Z0-9_]+)"' "$src/window"
  } | tr -d '"' | sort -u)
[ ${#variables[@]} -gt 0 ] || fail "found no environment variable read in window/: the search is broken"
for name in "${variables[@]}"; do
  grep -qE "^\.B[IR]? \"?${name}\b" <<<"$environment" ||
    fail "the program reads $name, which the manual page's ENVIRONMENT section does not name"
done
for option in platform display; do
  grep -qE "^\.BI? \\\\-$option\b" "$page" || fail "the manual page does not name Qt's -$option option"
done

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "ok   no groff warning; ENVIRONMENT names ${variables[*]}"
