#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and checks what a desktop finds there: the control
# fields, the game, its menu entry, metainfo, icons and documents, and that they name each other.
# usage: installed_layout.sh DEB_DIR APP_ID VERSION GAMES_DIR ICON_SIZE...
set -uo pipefail
here=$(dirname "$0")
. "$here/deb_common.sh"
open_deb "$1"
app_id=$2 version=$3 games_dir=$4
shift 4
icon_sizes=("$@")

trap 'rm -rf "$work"' EXIT
root=$work/root
unpack_deb "$deb" "$root"

failures=0
# check DESCRIPTION COMMAND...: runs one check and tells what it found.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}
field() { dpkg-deb --field "$deb" "$1"; }
matches() { [[ $1 =~ $2 ]]; }
# entry KEY FILE: the value of KEY in the desktop entry's main group.
entry() { sed -n "s/^$1=//p" "$2" | head -n 1; }
# xml_text TAG FILE: the text of the first <TAG>...</TAG> or <TAG attr...>...</TAG> in FILE.
xml_text() { sed -n "s:.*<$1\\( [^>]*\\)\\{0,1\\}>\\([^<]*\\)</$1>.*:\\2:p" "$2" | head -n 1; }

echo "== control fields of $(basename "$deb")"
check "Package is tolp" [ "$(field Package)" = tolp ]
check "Version is $version" [ "$(field Version)" = "$version" ]
check "Section is games" [ "$(field Section)" = games ]
check "Maintainer is a name and an address" matches "$(field Maintainer)" '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$'
check "Recommends qt6-wayland" matches "$(field Recommends)" '(^|, )qt6-wayland($|[ ,])'
depends=$(field Depends)
# owner_of SONAME: the package that holds the shared library the packaged game loads by that name
# here, whatever the release calls it (libqt6core6 on Debian 12, libqt6core6t64 later). The loader
# may name the library through /lib while dpkg lists it under /usr/lib, or the other way round.
owner_of() {
  local path candidate
  path=$(ldd "$root/usr/$games_dir/tolp" | awk -v so="$1" '$1 == so && $2 == "=>" { print $3 }')
  [ -n "$path" ] || return 1
  for candidate in "$path" "/usr${path#/usr}" "${path#/usr}" "$(realpath "$path")"; do
    dpkg-query --search "$candidate" 2>/dev/null | sed -n '1s/^\([^:,]*\).*/\1/p' | grep . && return 0
  done
  return 1
}
mapfile -t needed < <(readelf -d "$root/usr/$games_dir/tolp" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "the game needs libQt6Core, libQt6Gui and libQt6Widgets" \
  bash -c 'printf "%s\n" "$@" | grep -c "^libQt6\(Core\|Gui\|Widgets\)\.so\." | grep -qx 3' _ "${needed[@]}"
for soname in "${needed[@]}"; do
  if owner=$(owner_of "$soname"); then
    # dpkg-shlibdeps gives the version of the oldest release that has every symbol the game uses,
    # and none where that is the library's first (libxcb1's, for the few calls the game makes).
    check "Depends on $owner (which holds $soname), as dpkg-shlibdeps writes it" \
      matches "$depends" "(^|, )${owner//+/\\+}( \\(>= [^)]+\\))?(,|$)"
  else
    check "$soname is a library of an installed package" false
  fi
done
# apt resolves the dependencies against this machine's packages without installing anything.
check "apt-get --simulate install takes it with every dependency met" \
  bash -c 'apt-get --simulate install "$1" 2>&1 | grep -q "^Inst tolp "' _ "$(realpath "$deb")"
outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' || true)
check "every file lies under /usr" [ -z "$outside" ]

echo "== the game"
game=$root/usr/$games_dir/tolp
check "usr/$games_dir/tolp is an executable ELF program" \
  matches "$(test -x "$game" && file -b "$game")" '^ELF .* executable|^ELF .*pie executable'
check "its libraries all resolve from the system" \
  bash -c '! ldd "$1" | grep -q "not found"' _ "$game"

echo "== desktop entry"
desktop=$root/usr/share/applications/$app_id.desktop
check "usr/share/applications/$app_id.desktop exists" [ -f "$desktop" ]
exec_cmd=$(entry Exec "$desktop")
# A launcher looks the command up on PATH; only the package's own folders are searched here, so the
# command must name the packaged program.
resolved=$(PATH="$root/usr/bin:$root/usr/games" command -v "${exec_cmd%% *}" || true)
check "Exec=$exec_cmd starts the packaged game" [ "$resolved" = "$game" ]
check "Icon is the application id" [ "$(entry Icon "$desktop")" = "$app_id" ]
check "StartupWMClass is set" [ -n "$(entry StartupWMClass "$desktop")" ]
check "desktop-file-validate accepts the installed entry" \
  bash -c '[ -z "$(desktop-file-validate "$1" 2>&1)" ]' _ "$desktop"

echo "== AppStream metainfo"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
check "usr/share/metainfo/$app_id.metainfo.xml exists" [ -f "$metainfo" ]
check "its id is the application id" [ "$(xml_text id "$metainfo")" = "$app_id" ]
check "it launches $app_id.desktop" [ "$(xml_text launchable "$metainfo")" = "$app_id.desktop" ]
release=$(sed -n 's:.*<release [^>]*version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
check "its newest release is the package version" [ "$release" = "$version" ]
check "appstreamcli validate-tree accepts the installed tree" \
  sh "$here/metainfo_validates.sh" appstreamcli validate-tree "$root"

echo "== icons"
for size in "${icon_sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  check "hicolor ${size}x${size} icon is a ${size} x ${size} PNG" \
    matches "$(file -b "$icon" 2>&1)" "^PNG image data, $size x $size,"
done

echo "== documents"
doc=$root/usr/share/doc/tolp
check "copyright notice names the MIT licence" grep -q '^License: MIT$' "$doc/copyright"
check "changelog.gz opens and names version $version" \
  bash -c 'gzip -dc "$1" | head -n 1 | grep -qF "tolp ($2)"' _ "$doc/changelog.gz" "$version"
check "manual page tolp(6) opens and is titled TOLP" \
  bash -c 'gzip -dc "$1" | grep -q "^\.TH TOLP 6 "' _ "$root/usr/share/man/man6/tolp.6.gz"

echo "== the manual page's FILES"
# Each file the package installs, the manual page aside, must lie at a path FILES names, or under a
# folder it names; a * there stands for any part of a path.
named_paths=$(gzip -dc "$root/usr/share/man/man6/tolp.6.gz" | sed -n '/^\.SH FILES/,/^\.SH /s/^\.I //p' | sed 's/\\-/-/g')
check "FILES names some path" [ -n "$named_paths" ]
while IFS= read -r -d '' installed; do
  path=${installed#"$root"}
  [ "$path" = /usr/share/man/man6/tolp.6.gz ] && continue
  named=no
  while IFS= read -r pattern; do
    # shellcheck disable=SC2254 # the pattern is meant as a pattern
    case "$path" in $pattern | ${pattern%/}/*) named=yes ;; esac
  done <<<"$named_paths"
  check "FILES names $path" [ "$named" = yes ]
done < <(find "$root" -type f -print0 | sort -z)

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
