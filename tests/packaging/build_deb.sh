#!/bin/sh
# Builds this build folder's Debian package afresh into OUT_DIR, for the package tests to inspect.
set -eu
cpack=$1 config=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" --config "$config" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
ls "$out"/*.deb
