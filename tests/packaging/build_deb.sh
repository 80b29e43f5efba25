#!/bin/sh
# Builds this build folder's Debian package afresh into OUT_DIR, for the package tests to inspect.
set -eu
make_deb=$1 build=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
if ! sh "$make_deb" "$build" "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
ls "$out"/*.deb
