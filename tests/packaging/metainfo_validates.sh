#!/bin/sh
# Validates the AppStream metainfo, strictly (informational issues fail it too) wherever the validator knows the current format.
# usage: metainfo_validates.sh APPSTREAMCLI validate|validate-tree METAINFO|ROOT
# The metainfo names its developer in <developer>, the element AppStream 1.0 brought in place of
# <developer_name>. A validator from before 1.0 (Debian 12 has 0.16) reports it as an unknown tag,
# an informational issue that only --strict fails on, so there the check is the plain one; from 1.0
# on it is the strict one, which also fails on deprecated elements and missing developer details.
set -u
appstreamcli=$1 command=$2 target=$3
version=$("$appstreamcli" --version | grep -o -E '[0-9]+\.[0-9]+(\.[0-9]+)?' | head -n 1)
major=${version%%.*}
case "$major" in
  '' | *[!0-9]*)
    "$appstreamcli" --version
    echo "FAIL: no version number in what '$appstreamcli --version' printed (above)" >&2
    exit 1
    ;;
esac
strict=--strict
if [ "$major" -lt 1 ]; then
  strict=
  echo "AppStream $version predates the <developer> element, so its validation is not the strict one"
fi
echo "$appstreamcli $command --no-net $strict $target"
# shellcheck disable=SC2086 # strict is one option or none
exec "$appstreamcli" "$command" --no-net $strict "$target"
