#!/usr/bin/env bash
# Builds the Debian package twice from two copies of the sources, at paths of different lengths, with
# different file times and under umasks 077 and 002, and requires the two .deb files to be the same
# bytes, with the modes of a Debian package (folders 0755, files 0644 or 0755). On a difference
# it names what differs: the archive members, the control files, the entries' metadata, and the
# files inside the package.
# usage: reproducible.sh SOURCE_DIR WORK_DIR BUILD_TYPE [FIXTURE_DEB_DIR]
# With FIXTURE_DEB_DIR (a package built in a git checkout) it also checks that the package's time
# stamps are the last commit's.
set -uo pipefail
here=$(dirname "$0")
. "$here/deb_common.sh"
source_dir=$1 work=$2 build_type=$3 fixture_dir=${4:-}
jobs=$(nproc 2>/dev/null || echo 2)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
# The caller's SOURCE_DATE_EPOCH would hide whether the build finds its own.
callers_source_date=${SOURCE_DATE_EPOCH:-}
unset SOURCE_DATE_EPOCH

# The sources a clone holds: the tracked files (as they are in the working tree) and new files not
# yet added, or, outside git, the whole tree but its build folders.
list_sources() {
  if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard
  else
    (cd "$source_dir" && find . -path './build*' -prune -o -path ./.git -prune -o -type f -print0)
  fi
}
copy_sources() {
  local to=$1
  mkdir -p "$to"
  list_sources | (cd "$source_dir" && xargs -0 cp --parents -t "$to") ||
    fail "could not copy the sources to $to"
}

a=$work/a
b=$work/second-build-at-a-longer-path/b
copy_sources "$a/src"
copy_sources "$b/src"
# One copy looks freshly cloned, the other years old: file times must not reach the package.
find "$b/src" -exec touch -h -d '2001-02-03 04:05:06' {} +

# build_package DIR BUILD_DIR UMASK: a fresh build of the game and its package in BUILD_DIR, the .deb
# in DIR/deb, all of it under UMASK. One build folder lies beside the sources, the other inside them,
# as ./build.sh puts it; one umask lets nobody else read what it creates, the other lets the group
# write it.
build_package() {
  local dir=$1 build=$2
  (
    umask "$3"
    cmake -S "$dir/src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBUILD_TESTING=OFF &&
      cmake --build "$build" --parallel "$jobs" --target tolp tolp_packaging_docs &&
      sh "$dir/src/packaging/make_deb.sh" "$build" "$dir/deb"
  ) >"$dir/build.log" 2>&1
}
build_package "$a" "$a/build" 077 &
pid_a=$!
# Builds a few seconds apart, as two people would.
sleep 2
build_package "$b" "$b/src/build-release" 002 &
pid_b=$!
wait "$pid_a" || { cat "$a/build.log"; fail "the build in $a failed"; }
wait "$pid_b" || { cat "$b/build.log"; fail "the build in $b failed"; }
deb_a=$(one_deb "$a/deb") || exit 1
deb_b=$(one_deb "$b/deb") || exit 1

if cmp -s "$deb_a" "$deb_b"; then
  echo "ok   the two packages are the same $(stat -c %s "$deb_a") bytes: $(sha256sum <"$deb_a" | cut -d' ' -f1)"
else
  echo "FAIL the two packages differ:" >&2
  echo "  $deb_a" >&2
  echo "  $deb_b" >&2
  # Each side taken apart: its ar members (debian-binary, control.tar.*, data.tar.*) with their
  # headers, its files and its control files.
  for side in a b; do
    deb_var=deb_$side
    mkdir -p "$work/ar-$side"
    (cd "$work/ar-$side" && ar x "${!deb_var}" && ar tv "${!deb_var}" >../ar-$side.list)
    dpkg-deb -x "${!deb_var}" "$work/files-$side"
    dpkg-deb -e "${!deb_var}" "$work/control-$side"
  done
  diff -u "$work/ar-a.list" "$work/ar-b.list" | sed 's/^/  ar: /' >&2
  for member in "$work"/ar-a/*; do
    name=$(basename "$member")
    cmp -s "$member" "$work/ar-b/$name" || echo "  differs: archive member $name" >&2
  done
  # The entries of the data archive: names, order, owners, modes and times.
  diff -u <(dpkg-deb --contents "$deb_a") <(dpkg-deb --contents "$deb_b") | sed 's/^/  entries: /' >&2
  (cd "$work/files-a" && find . -type f) | sort | while read -r f; do
    cmp -s "$work/files-a/$f" "$work/files-b/$f" || echo "  differs: ${f#.}" >&2
  done
  (cd "$work/control-a" && find . -type f) | sort | while read -r f; do
    cmp -s "$work/control-a/$f" "$work/control-b/$f" || echo "  differs: control file ${f#./}" >&2
  done
  echo "diffoscope $deb_a $deb_b shows the differences in full" >&2
  exit 1
fi

# The modes, which dpkg installs as they stand: the archive members (ar's octal mode field) and
# every entry of the data archive.
modes=$(ar tv "$deb_a" | awk '{print "member " $1}'; dpkg-deb --contents "$deb_a" | awk '{print $1}')
odd=$(grep -v -x -e 'member rw-r--r--' -e '-rw-r--r--' -e '-rwxr-xr-x' -e 'drwxr-xr-x' <<<"$modes" | sort | uniq -c)
[ -z "$odd" ] || fail "the package has modes other than a Debian package's (0755 folders, 0644 or 0755 files, 0644 members): $odd"
echo "ok   folders 0755, files 0644 or 0755, archive members 0644"

# stamps_of DEB: the distinct times of the package's entries; minute_of EPOCH: the same form.
stamps_of() { TZ=UTC dpkg-deb --contents "$1" | awk '{print $4" "$5}' | sort -u; }
minute_of() { TZ=UTC date -d "@$1" '+%Y-%m-%d %H:%M'; }

# Outside git the time stamps come from the newest changelog entry.
expected=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)
stamps=$(stamps_of "$deb_a")
want=$(minute_of "$expected")
[ "$stamps" = "$want" ] || fail "the copies' package has time stamps $stamps, not the changelog's $want"
echo "ok   outside git every entry carries the changelog's time, $want"

if [ -n "$fixture_dir" ] && git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
  fixture_deb=$(one_deb "$fixture_dir") || exit 1
  # That package was built with the caller's environment: a SOURCE_DATE_EPOCH set there wins.
  source_date=${callers_source_date:-$(git -C "$source_dir" log -1 --format=%ct)}
  what=${callers_source_date:+"the SOURCE_DATE_EPOCH set by the caller"}
  what=${what:-"the last commit's time"}
  want=$(minute_of "$source_date")
  stamps=$(stamps_of "$fixture_deb")
  [ "$stamps" = "$want" ] || fail "$(basename "$fixture_deb") has time stamps $stamps, not $what, $want"
  echo "ok   in git every entry of the tests' package carries $what, $want"
fi
echo "the package is reproducible"
rm -rf "$work"
