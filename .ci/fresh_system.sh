# What .ci/on-release and .ci/on-arch share: a minbase system of a Debian release, made once and kept, and a script run as root in a fresh copy of it that holds a fresh clone of the checkout.
# shellcheck shell=bash disable=SC2154 # "me" is set by the script that sources this
#
# Sourced (and so read whole before any of it runs) by those scripts, with "me" set to the
# caller's name for its messages. Sets checkout, chroots and mirror.

checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
chroots=${TOLP_CHROOTS:-/var/tmp/tolp-chroots}

# need_host_tools: stops unless run as root with debootstrap and git at hand.
need_host_tools() {
  [ "$(id -u)" -eq 0 ] || { echo "$me: needs root (debootstrap, mounts and namespaces)" >&2; exit 1; }
  command -v debootstrap >/dev/null ||
    { echo "$me: debootstrap is missing; it comes with the Debian package debootstrap (apt-get install debootstrap)" >&2; exit 1; }
  command -v git >/dev/null || { echo "$me: git is missing; it comes with the Debian package git" >&2; exit 1; }
}

# host_mirror: the first Debian archive the host's apt reads, from deb822 .sources files or
# one-line entries; a security archive or another vendor's is not a mirror of the release.
host_mirror() {
  local file uri
  for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    case "$file" in
      *.sources) uri=$(awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$file") ;;
      *) uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' "$file") ;;
    esac
    uri=$(printf '%s\n' "$uri" | grep -E '/debian/?$' | grep -v -- '-security' | head -n 1 || true)
    [ -z "$uri" ] || { echo "${uri%/}"; return 0; }
  done
  echo http://deb.debian.org/debian
}
mirror=${TOLP_MIRROR:-$(host_mirror)}

# new_fresh_system RELEASE WHAT SCRIPT: a fresh copy of RELEASE's base in fresh_run, holding a
# clone of the checkout's committed HEAD in /root/tolp and SCRIPT (bash) to run there; WHAT names
# the run in the line that announces it. The copy is deleted on exit unless TOLP_KEEP_RUN=1.
new_fresh_system() {
  local release=$1 what=$2 script=$3
  mkdir -p "$chroots/logs" "$chroots/apt-cache-$release/partial"
  local base=$chroots/base-$release

  # The base: debootstrap's minimal system, made once and kept; git is there because a newcomer
  # clones the sources with it. A base is complete only once it has been renamed into place.
  if [ ! -d "$base" ]; then
    echo "$me: making the $release base in $base from $mirror (once)"
    rm -rf "$base.new"
    debootstrap --variant=minbase --include=git,ca-certificates "$release" "$base.new" "$mirror" \
      >"$chroots/logs/base-$release.log" 2>&1 ||
      { echo "$me: debootstrap failed; its log: $chroots/logs/base-$release.log" >&2; exit 1; }
    echo "deb $mirror $release main" >"$base.new/etc/apt/sources.list"
    rm -rf "$base.new/var/cache/apt/archives"/*.deb
    mv "$base.new" "$base"
  fi

  fresh_run=$(mktemp -d "$chroots/run-$release-XXXXXX")
  trap remove_fresh_system EXIT
  cp -a --reflink=auto "$base/." "$fresh_run/"
  cp /etc/resolv.conf "$fresh_run/etc/resolv.conf"
  # A mirror may be a snapshot older than the Release files' own "Valid-Until" (unstable's last a
  # week); what it serves is still the release as it was, which is what a run needs.
  echo 'Acquire::Check-Valid-Until "false";' >"$fresh_run/etc/apt/apt.conf.d/99on-release"
  git clone -q --no-local "$checkout" "$fresh_run/root/tolp"
  printf '%s\n' "$script" >"$fresh_run/root/run.sh"
  fresh_release=$release
  echo "$me: $what, $(git -C "$checkout" log -1 --format='%h %s')"
}

# run_fresh_system LOG: runs the script of new_fresh_system as root in its clone, the output into
# LOG, and returns its status.
run_fresh_system() {
  echo "$me: log in $1"

  # A private mount and PID namespace: the system's root, proc, sys and dev (with a shm of its own) and
  # the shared apt cache are mounted for this run alone, and its processes (Orca's "--replace" among them) see no
  # other process of the machine, nor any other sees them.
  unshare --mount --pid --fork --mount-proc --propagation private \
    env run="$fresh_run" cache="$chroots/apt-cache-$fresh_release" bash -c '
      set -e
      # The system'"'"'s root is made a mount of its own, as on a machine: a program that makes its own mount
      # namespace inside (unshare, as the Orca test does) must be able to change its propagation.
      mount --bind "$run" "$run"
      mount -t proc proc "$run/proc"
      mount --rbind /sys "$run/sys"
      mount --rbind /dev "$run/dev"
      mount -t tmpfs -o mode=1777 tmpfs "$run/dev/shm"
      mount --bind "$cache" "$run/var/cache/apt/archives"
      # The system becomes the namespace'"'"'s root (not a chroot inside the machine'"'"'s), as on a
      # machine: a program there may then make a user namespace of its own, which Linux refuses
      # in a chroot. The machine'"'"'s own root is let go.
      cd "$run"
      mkdir .host
      pivot_root . .host
      umount -l /.host
      rmdir /.host
      exec /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/tolp && exec bash /root/run.sh"' >"$1" 2>&1
}

remove_fresh_system() {
  # Nothing stays mounted: the mounts live in the run's own mount namespace, which ends with it.
  if [ "${TOLP_KEEP_RUN:-0}" = 1 ]; then
    echo "$me: the run's system is kept in $fresh_run"
  else
    rm -rf --one-file-system "$fresh_run"
  fi
}
