#!/bin/sh
# Runs lintian on the built package; any error or warning fails, except the tags passed after the
# folder, which are warnings this package keeps on purpose.
set -eu
here=$(dirname "$0")
. "$here/deb_common.sh"
deb=$(one_deb "$1")
shift
suppress=
[ "$#" -gt 0 ] && suppress="--suppress-tags $(echo "$@" | tr ' ' ',')"
# --no-cfg: a developer's own ~/.lintianrc must not change what passes here.
# shellcheck disable=SC2086
lintian --no-cfg --fail-on error,warning --display-info $suppress "$deb"
echo "lintian found no errors and no warnings in $(basename "$deb")"
