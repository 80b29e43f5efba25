#!/bin/sh
# Builds the Debian package of a configured build folder with cpack, under the umask its modes assume.
# usage: make_deb.sh BUILD_DIR OUT_DIR (CPACK names the cpack to run, by default the one on PATH)
# cpack gives the package's folders and archive members the modes the umask leaves, so it runs
# under 022 whatever the caller's umask is: folders 0755, files 0644 or 0755, the same bytes for all.
set -eu
umask 022
exec "${CPACK:-cpack}" --config "$1/CPackConfig.cmake" -G DEB -B "$2"
