#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as clang-format writes it; names each one that is not.
# usage: clang_format.sh SOURCE_DIR CLANG_FORMAT
# The files are the ones git tracks; outside a git checkout, those found in the source folders.
set -uo pipefail
source_dir=$1 clang_format=$2
cd "$source_dir" || exit 1

files=()
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  mapfile -d '' -t files < <(git ls-files -z -- '*.cpp' '*.h')
  from="tracked by git"
else
  mapfile -d '' -t files < <(find rules window resources tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
  from="found in the source folders (no git checkout)"
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files to check" >&2; exit 1; }
[ -f .clang-format ] || { echo "FAIL: no .clang-format in $source_dir" >&2; exit 1; }

bad=()
for file in "${files[@]}"; do
  # --Werror makes each formatting change a failure; the output names the lines.
  if ! "$clang_format" --style=file --dry-run --Werror "$file"; then
    bad+=("$file")
  fi
done
if [ ${#bad[@]} -ne 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}" >&2
  echo "FAIL: ${#bad[@]} of ${#files[@]} C++ files differ from clang-format's output; run: clang-format -i ${bad[*]}" >&2
  exit 1
fi
echo "all ${#files[@]} C++ files $from are formatted as clang-format writes them"
