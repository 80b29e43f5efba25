#!/usr/bin/env bash
# The scripts' shared clean-up and waits end within their bounds: a process that will not stop fails the test by name instead of hanging it, and wait_until counts seconds however slow each try.
#
# Each case is a small script of its own that sources lib.sh; it must end with the status and
# within the time the table gives, and its error output must hold the words given.
set -uo pipefail
lib=$(cd "$(dirname "$0")" && pwd)/lib.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tolp-cleanup-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# Three cases: NAME, the script's body after lib.sh, the status it must end with, the most
# seconds it may take, and words its error output must hold (empty: it reports no failure).
cases=(
  "deaf to SIGTERM|bash -c 'trap \"\" TERM; : >ready; while :; do sleep 0.2; done' deaf-to-term >/dev/null 2>&1 &
keep \$!
wait_until 5 test -e ready|1|15|did not end within 5 s of SIGTERM: bash -c trap \"\" TERM; : >ready; while :; do sleep 0.2; done deaf-to-term (pid"
  "ends on SIGTERM|bash -c ': >ready; exec sleep 600' >/dev/null 2>&1 &
keep \$!
wait_until 5 test -e ready|0|5|"
  "slow tries|slow() { sleep 1; false; }
wait_until 2 slow && exit 3
exit 0|0|5|"
)

for case in "${cases[@]}"; do
  IFS='|' read -r -d '' name body status most words <<<"$case"
  words=${words%$'\n'}
  # A ready file left by the case before would let this one stop its process before that process
  # has even started, while SIGTERM still reaches the test's own trap in the forked shell.
  rm -f "$work/ready"
  script="$work/case.sh"
  printf 'source %q\n%s\n' "$lib" "$body" >"$script"
  started=$SECONDS
  (cd "$work" && TOLP=/bin/true ARTIFACTS="$work/artifacts" exec timeout 60 bash "$script") >"$work/out" 2>"$work/err"
  got=$?
  took=$((SECONDS - started))
  if [ "$got" != "$status" ] || [ "$took" -gt "$most" ]; then
    echo "FAILED: $name: status $got after $took s, wanted $status within $most s; its errors: $(cat "$work/err")"
    failed=1
  elif [ -n "$words" ] && ! grep -qF -- "$words" "$work/err"; then
    echo "FAILED: $name: its errors do not say \"$words\": $(cat "$work/err")"
    failed=1
  elif [ -z "$words" ] && grep -q FAILED "$work/err"; then
    echo "FAILED: $name: it reported a failure: $(cat "$work/err")"
    failed=1
  else
    echo "ok   $name: status $got after $took s"
  fi
done
exit "$failed"
