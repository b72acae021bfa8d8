#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed programs as an operator runs them: civsim and civctl as separate
# processes, exit statuses and messages, and the error paths only a normal user meets
# (root opens a device without permission and past an exclusive lock, so those run
# as an unprivileged user).
set -u
civsim=$1
civctl=$2
fail=0
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; }
trap cleanup EXIT

check() {  # name expected-status actual-status stderr-pattern stderr
  if [ "$2" != "$3" ]; then echo "FAIL $1: status $3, expected $2"; fail=1; return; fi
  if [ -n "$4" ] && ! grep -qi -- "$4" <<<"$5"; then echo "FAIL $1: stderr lacks '$4': $5"; fail=1; return; fi
  echo "ok   $1"
}

start_sim() {  # sets $sim_port; extra arguments go to civsim
  local out
  out=$(mktemp)
  "$civsim" "$@" >"$out" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
  sim_port=$(head -n1 "$out")
  rm -f "$out"
}

start_sim --freq 7023500
port=$sim_port
[ -n "$port" ] || { echo "FAIL civsim printed no port"; exit 1; }

out=$("$civctl" --port "$port" freq 2>&1); st=$?
check "freq read" 0 $st "" ""
[ "$out" = "7.023.50" ] || { echo "FAIL freq read printed '$out'"; fail=1; }

# A port named from the working folder, as the shell gave it.
workdir=$(mktemp -d)
mkdir "$workdir/dev" && ln -s "$port" "$workdir/dev/A"
out=$(cd "$workdir" && "$civctl" --port ./dev/A freq 2>&1); st=$?
check "relative port" 0 $st "" ""
[ "$out" = "7.023.50" ] || { echo "FAIL relative port printed '$out'"; fail=1; }
err=$(cd "$workdir" && "$civctl" --port ./dev/B freq 2>&1 >/dev/null); st=$?
check "relative port missing" 2 $st "Com File Open Error: ./dev/B: no such device" "$err"
rm -rf "$workdir"

err=$("$civctl" --port /dev/civctl-missing freq 2>&1 >/dev/null); st=$?
check "missing port" 2 $st "Com File Open Error" "$err"

err=$("$civctl" --port "$port" freq 2>&1 >/dev/full); st=$?
check "output that cannot be written" 1 $st "cannot write to standard output" "$err"

# Stopped by a signal mid-exchange: the port and its lock are given back at once.
start_sim --fault silence
quiet_port=$sim_port
lock="/var/lock/LCK..$(sed 's|^/dev/||; s|/|_|g' <<<"$quiet_port")"
for sig in INT TERM HUP; do
  "$civctl" --port "$quiet_port" freq >/dev/null 2>&1 &
  c=$!
  sleep 0.5
  kill -$sig $c
  wait $c; st=$?
  expected=$((128 + $(kill -l $sig)))
  check "stopped by SIG$sig" $expected $st "" ""
  if [ -e "$lock" ]; then echo "FAIL SIG$sig left the lock $lock"; fail=1; fi
done

if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  dev=$(readlink -f "$port")
  chmod 600 "$dev"
  err=$("${as_user[@]}" "$civctl" --port "$dev" freq 2>&1 >/dev/null); st=$?
  echo "     $err"
  check "permission denied" 2 $st "Com File Open Error: .*permission denied.*dialout" "$err"

  # Busy: a program holds the port (a slow exchange against a silent transceiver).
  start_sim --fault silence
  busy_port=$sim_port
  busy_dev=$(readlink -f "$busy_port")
  chmod 666 "$busy_dev"
  "$civctl" --port "$busy_dev" freq >/dev/null 2>&1 &
  holder=$!
  sleep 0.5
  err=$("${as_user[@]}" "$civctl" --port "$busy_dev" freq 2>&1 >/dev/null); st=$?
  echo "     $err"
  check "port busy" 2 $st "Com File Open Error: .*busy.*another program" "$err"
  wait $holder

  # A client killed mid-exchange must not leave the port busy for the next one.
  "${as_user[@]}" "$civctl" --port "$busy_dev" freq >/dev/null 2>&1 &
  victim=$!
  sleep 0.5
  kill -9 $victim; wait $victim 2>/dev/null
  sleep 0.5
  err=$("${as_user[@]}" "$civctl" --port "$busy_dev" freq 2>&1 >/dev/null); st=$?
  check "port free after a killed client" 1 $st "No valid reply" "$err"
else
  echo "skip permission and busy cases: not root or no setpriv"
fi

exit $fail
