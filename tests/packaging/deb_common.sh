# Shared by the package tests: finds the one .deb that build_deb.sh left in a folder.
one_deb() {
  set -- "$1"/*.deb
  if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: expected exactly one .deb, found: $*" >&2
    exit 1
  fi
  printf '%s\n' "$1"
}
