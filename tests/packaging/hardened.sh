#!/usr/bin/env bash
# Runs hardening-check on the packaged game: every line must read yes. Two lines the checker
# cannot always decide are held another way, and only where it cannot:
# - "Stack clash protection" recognises only the probe loop GCC emits for stack allocations of
#   run-time size (alloca, arrays of variable length), which the game has none of; the frames over
#   a page it has get unrolled probes the checker does not look for. An "unknown" passes when every
#   compile unit of the game was built with -fstack-clash-protection, as its debug information
#   records; the unrolled probes found are counted for the reader.
# - "Control flow integrity" needs the IBT and SHSTK marks, which the linker sets only when every
#   object linked in has them; a "no" passes only when the C library's own start files lack them
#   (Debian 12), and every compile unit of the game was built with -fcf-protection.
# A third line, "Branch Protection", which newer checkers print, applies to AArch64 programs only.
# usage: hardened.sh DEB_DIR UNSTRIPPED_GAME GAMES_DIR COMPILER
set -uo pipefail
here=$(dirname "$0")
. "$here/deb_common.sh"
open_deb "$1"
unstripped=$2 games_dir=$3 compiler=$4

trap 'rm -rf "$work"' EXIT
unpack_deb "$deb" "$work/root"
game=$work/root/usr/$games_dir/tolp
report=$(hardening-check "$game" 2>&1)
echo "$report"

# The switches GCC recorded for each compile unit of the game (-grecord-gcc-switches, on by default).
producers=$(readelf --debug-dump=info "$unstripped" 2>/dev/null | sed -n 's/.*DW_AT_producer *: *\(([^)]*): *\)\{0,1\}//p')
units=$(printf '%s\n' "$producers" | grep -c '^GNU C++')
# every_unit_has SWITCH: every C++ compile unit names SWITCH among its options.
every_unit_has() {
  [ "$units" -gt 0 ] && ! printf '%s\n' "$producers" | grep '^GNU C++' | grep -qv -- " $1\\( \\|=\\|$\\)"
}
start_files_marked() {
  local crt
  for crt in crti.o crtn.o Scrt1.o; do
    readelf -n "$("$compiler" -print-file-name="$crt")" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK' || return 1
  done
}

# The program's architecture, as its ELF header names it ("Advanced Micro Devices X86-64", "AArch64").
machine=$(readelf --file-header "$game" | sed -n 's/^ *Machine: *//p')

failures=0
seen=()
while IFS= read -r line; do
  case $line in
    " "*:*) ;;
    *) continue ;;
  esac
  name=${line%%:*}
  name=${name# }
  verdict=${line#*: }
  seen+=("$name")
  case $verdict in
    yes*) continue ;;
  esac
  # Branch protection (pointer authentication and branch target marks) is an AArch64 feature;
  # newer checkers report it on every architecture, but only an AArch64 program can have it.
  if [ "$name" = "Branch Protection" ] && [ "$machine" != AArch64 ]; then
    echo "ok   $name: the program is built for $machine, which has no branch protection; the checker says \"$verdict\""
    continue
  fi
  case "$name|$verdict" in
    "Stack clash protection|unknown, no -fstack-clash-protection instructions found")
      if every_unit_has -fstack-clash-protection; then
        probes=$(objdump -d --no-show-raw-insn -M intel "$game" |
          grep -A1 -E 'sub +rsp,0x1000$' | grep -cE 'or +QWORD PTR \[rsp\],0x0$')
        echo "ok   $name: all $units compile units were built with -fstack-clash-protection ($probes page probes in the program)"
        continue
      fi
      ;;
    "Control flow integrity|no, not found!")
      if ! start_files_marked && every_unit_has -fcf-protection; then
        echo "ok   $name: all $units compile units were built with -fcf-protection; the C library's start files carry no IBT/SHSTK mark, so the linker sets none"
        continue
      fi
      ;;
  esac
  echo "FAIL $name: $verdict" >&2
  failures=$((failures + 1))
done <<<"$report"

# The checks this checker makes; a report without one of them is not a pass.
for name in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding" "Stack clash protection" "Control flow integrity"; do
  if ! printf '%s\n' "${seen[@]}" | grep -qxF "$name"; then
    echo "FAIL $name: not in hardening-check's report" >&2
    failures=$((failures + 1))
  fi
done
[ "$units" -gt 0 ] || { echo "FAIL: $unstripped holds no debug information to read the build switches from" >&2; exit 1; }
if [ "$failures" -ne 0 ]; then
  echo "$failures hardening check(s) failed" >&2
  exit 1
fi
echo "every hardening check passed"
