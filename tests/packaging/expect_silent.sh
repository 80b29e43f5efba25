#!/bin/sh
# Runs a checker that reports problems by printing them: it passes only if it exits 0 and prints nothing.
out=$("$@" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "FAIL: '$*' exited $status and printed the lines above" >&2
  exit 1
fi
echo "'$*' exited 0 and printed nothing"
