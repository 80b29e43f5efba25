# Shared by the package tests: finds the one .deb that build_deb.sh left in a folder, and unpacks it.
one_deb() {
  set -- "$1"/*.deb
  if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: expected exactly one .deb, found: $*" >&2
    exit 1
  fi
  printf '%s\n' "$1"
}

# unpack_deb DEB ROOT: the package's files as dpkg would install them, under ROOT.
unpack_deb() {
  dpkg-deb -x "$1" "$2" || { echo "FAIL: dpkg-deb -x $1" >&2; exit 1; }
}

# open_deb DEB_DIR: sets deb to the one package in DEB_DIR and work to a new scratch folder, which
# the caller's EXIT trap removes.
open_deb() {
  deb=$(one_deb "$1") || exit 1
  work=$(mktemp -d)
}
