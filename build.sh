#!/usr/bin/env bash
# One entry point for a newcomer: installs what is missing, builds, and runs the game, the tests, the benchmarks or the packaging.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

usage() {
  cat <<TXT
usage: ./build.sh run       build and start the game
       ./build.sh test      build and run every test (also under ASan and UBSan)
       ./build.sh bench     build in Release and print the benchmark table
       ./build.sh package   build the Debian package into build-release/
TXT
}

# Installs the Debian packages named in packages.txt that are not installed yet: with their
# recommendations, except those whose line adds --no-install-recommends.
ensure_packages() {
  local wanted=() missing=() bare=() line pkg option
  mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' packages.txt)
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

# build DIR BUILD_TYPE [cmake options...]: configures once, then builds incrementally.
build() {
  local dir=$1 type=$2
  shift 2
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" --parallel "$jobs"
}

command=${1:-}
case "$command" in
  run)
    ensure_packages
    build build RelWithDebInfo -DTOLP_WERROR=ON
    shift
    exec build/window/tolp "$@"
    ;;
  test)
    ensure_packages
    # Warnings fail the test builds, for everyone and in CI alike (build/ is shared with "run").
    build build RelWithDebInfo -DTOLP_WERROR=ON
    build build-asan Debug -DTOLP_SANITIZE=ON -DTOLP_WERROR=ON
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    [ -f tests/lsan.supp ] && export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    echo "== tests =="
    ctest --test-dir build --output-on-failure --parallel "$jobs"
    echo "== tests under ASan and UBSan =="
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --label-exclude nosan
    ;;
  bench)
    ensure_packages
    build build-release Release
    exec bash bench/run.sh "$root/build-release"
    ;;
  package)
    ensure_packages
    build build-release Release
    (cd build-release && cpack -G DEB)
    ;;
  *)
    usage
    [ -z "$command" ] || exit 2
    ;;
esac
