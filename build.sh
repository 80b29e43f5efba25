#!/usr/bin/env bash
# One entry point for a newcomer: installs what is missing, builds, and runs the game, the tests, the benchmarks or the packaging.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

usage() {
  cat <<TXT
usage: ./build.sh run [--anyway] [ARG...]
                            build the game alone and start it (ARGs go to the game); with no
                            display to open, it stops first unless --anyway is given
       ./build.sh test      build and run every test, with GCC and again with clang under ASan
                            and UBSan
       ./build.sh bench     build in Release and print the benchmark table
       ./build.sh package   build the Debian package into build-release/ and check it with lintian
       ./build.sh packages run|package|test
                            print the Debian packages that run, package, or test and bench install
TXT
}

# packages SET: the Debian packages of SET, one "NAME [--no-install-recommends]" a line. The run
# set is packages.txt's [run] section; the package set adds [package], the test set adds [test] to
# both, so each set holds the one before.
packages() {
  local sections
  case "$1" in
    run) sections='run' ;;
    package) sections='run|package' ;;
    test) sections='run|package|test' ;;
    *) echo "build.sh: no package set \"$1\" (run, package or test)" >&2 && return 2 ;;
  esac
  sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^[[:space:]]*$/d' packages.txt |
    awk -v want="^\\[($sections)\\]$" '/^\[/ { on = $0 ~ want; next } on'
}

# ensure_packages SET: installs the packages of SET that are not installed yet, with their
# recommendations except where a line adds --no-install-recommends.
ensure_packages() {
  local wanted=() missing=() bare=() line pkg option
  mapfile -t wanted < <(packages "$1")
  for line in "${wanted[@]}"; do
    read -r pkg option _ <<<"$line"
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      if [ "${option:-}" = --no-install-recommends ]; then bare+=("$pkg"); else missing+=("$pkg"); fi
    fi
  done
  [ $((${#missing[@]} + ${#bare[@]})) -eq 0 ] && return 0
  echo "build.sh: installing ${missing[*]} ${bare[*]}"
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "build.sh: need root or sudo to install: ${missing[*]} ${bare[*]}" >&2; exit 1; }
    as_root=(sudo)
  fi
  local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  "${apt[@]}" update -q
  [ ${#missing[@]} -eq 0 ] || "${apt[@]}" install -y -q "${missing[@]}"
  [ ${#bare[@]} -eq 0 ] || "${apt[@]}" install -y -q --no-install-recommends "${bare[@]}"
}

# build DIR BUILD_TYPE [cmake options...]: configures once, then builds incrementally. The
# options in first_options apply only when the folder is configured for the first time; the
# targets in targets, when set, are built instead of all.
first_options=()
targets=()
build() {
  local dir=$1 type=$2
  shift 2
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${first_options[@]}" "$@" || return
  elif [ -n "${CXX:-}" ] && [ "$(tree_compiler "$dir")" != "$(readlink -f "$(command -v "$CXX")")" ]; then
    # A folder's compiler is fixed when it is first configured, so a folder another compiler
    # configured is configured anew.
    echo "build.sh: $dir/ was configured with $(tree_compiler "$dir"), so it is configured anew with $CXX"
    cmake --fresh -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${first_options[@]}" "$@" || return
  else
    cmake "$dir" "$@" >/dev/null || return
  fi
  cmake --build "$dir" --parallel "$jobs" ${targets[@]:+--target "${targets[@]}"}
}

# tree_compiler DIR: the C++ compiler the folder was configured with, as the file it resolves to.
tree_compiler() {
  local compiler
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt")
  readlink -f "$(command -v "$compiler" || echo "$compiler")"
}

# test_tree DIR WHAT CC CXX "CTEST OPTIONS" BUILD_TYPE [cmake options...]: builds the folder with
# that compiler and runs its tests; when the build or some tests fail, records it under WHAT in
# failures. The folder's status goes to tree_status.
failures=()
test_tree() {
  local dir=$1 what=$2 cc=$3 cxx=$4 ctest_options=$5 type=$6
  shift 6
  echo "== $what =="
  tree_status=0
  (CC=$cc CXX=$cxx && export CC CXX && build "$dir" "$type" "$@") || tree_status=$?
  if [ "$tree_status" -ne 0 ]; then
    failures+=("$what (${dir}/): the build failed, status $tree_status")
    return
  fi
  # shellcheck disable=SC2086 # the options are words
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" $ctest_options || tree_status=$?
  if [ "$tree_status" -ne 0 ]; then
    local failed
    failed=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | paste -sd ' ' || true)
    failures+=("$what (${dir}/): ${failed:-status $tree_status}")
  fi
}

# x_display_answers NAME: whether an X server listens for display NAME (":1", "host:10.0"): its
# socket in /tmp/.X11-unix for a local display, its TCP port for one on a host.
x_display_answers() {
  local name=$1 host number
  host=${name%%:*}
  number=${name#*:}
  number=${number%%.*}
  case "$number" in '' | *[!0-9]*) return 1 ;; esac
  if [ -z "$host" ] || [ "$host" = unix ]; then
    [ -S "/tmp/.X11-unix/X$number" ]
  else
    timeout 2 bash -c 'exec 3<>"/dev/tcp/$1/$2"' _ "$host" $((6000 + number)) 2>/dev/null
  fi
}

# wayland_display_answers: whether a compositor's socket is there, where libwayland looks for it:
# WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR, or a path), or wayland-0 in a Wayland session. A
# connection handed down in WAYLAND_SOCKET counts as it stands.
wayland_display_answers() {
  [ -z "${WAYLAND_SOCKET:-}" ] || return 0
  local name=${WAYLAND_DISPLAY:-}
  if [ -z "$name" ]; then
    [ "${XDG_SESSION_TYPE:-}" = wayland ] || return 1
    name=wayland-0
  fi
  case "$name" in
    /*) [ -S "$name" ] ;;
    *) [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/$name" ] ;;
  esac
}

# display_reachable ARG...: whether the game, started with these arguments, has a display to open.
# A platform the user names (QT_QPA_PLATFORM, -platform) is the game's own business.
display_reachable() {
  local x_display=${DISPLAY:-} previous=""
  [ -z "${QT_QPA_PLATFORM:-}" ] || return 0
  for arg in "$@"; do
    case "$previous" in
      -platform | --platform) return 0 ;;
      -display | --display) x_display=$arg ;;
    esac
    previous=$arg
  done
  { [ -n "$x_display" ] && x_display_answers "$x_display"; } || wayland_display_answers
}

command=${1:-}
case "$command" in
  run)
    shift
    anyway=no
    if [ "${1:-}" = --anyway ]; then
      anyway=yes
      shift
    fi
    if [ "$anyway" = no ] && ! display_reachable "$@"; then
      echo "build.sh: no X or Wayland display can be reached here, so the game would have no window to open; build the package with ./build.sh package and install it where a desktop runs, or build here all the same with ./build.sh run --anyway" >&2
      exit 1
    fi
    ensure_packages run
    # The game alone: a player needs neither the tests nor the benchmarks nor their libraries. A
    # build/ that "test" configured keeps its tests.
    first_options=(-DBUILD_TESTING=OFF)
    targets=(tolp)
    build build RelWithDebInfo -DTOLP_WERROR=ON
    exec build/window/tolp "$@"
    ;;
  test)
    ensure_packages test
    # Warnings fail the test builds, for everyone and in CI alike (build/ is shared with "run").
    # build/ is GCC's, build-asan/ clang's: each compiler warns of and miscompiles different
    # things. Both trees are built and tested even when the first fails, so one tree's faults
    # never hide the other's; the status is the worse of the two.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    test_tree build "tests (GCC)" gcc g++ "" RelWithDebInfo -DTOLP_WERROR=ON -DBUILD_TESTING=ON
    status=$tree_status
    test_tree build-asan "tests under ASan and UBSan (clang)" clang clang++ "--label-exclude nosan" Debug \
      -DTOLP_SANITIZE=ON -DTOLP_WERROR=ON
    [ "$tree_status" -le "$status" ] || status=$tree_status
    if [ ${#failures[@]} -gt 0 ]; then
      printf 'build.sh: failed: %s\n' "${failures[@]}" >&2
    else
      echo "build.sh: every test passed in build/ and build-asan/"
    fi
    exit "$status"
    ;;
  bench)
    ensure_packages test
    build build-release Release -DBUILD_TESTING=OFF -DTOLP_BUILD_BENCHMARKS=ON
    exec bash bench/run.sh "$root/build-release"
    ;;
  package)
    ensure_packages package
    build build-release Release -DBUILD_TESTING=OFF
    sh packaging/make_deb.sh build-release build-release
    # The package just written (a folder built before may hold an older version's beside it).
    version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-release/CPackConfig.cmake)
    deb=build-release/tolp_${version}_$(dpkg --print-architecture).deb
    # --no-cfg: a developer's own ~/.lintianrc must not change what passes.
    lintian --no-cfg --fail-on error,warning "$deb"
    echo "build.sh: $deb built, and lintian found no errors and no warnings in it"
    ;;
  packages)
    packages "${2:-}"
    ;;
  *)
    usage
    [ -z "$command" ] || exit 2
    ;;
esac
