#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# civctl serve as an operator runs it: against civsim in another process, the
# transmitter keyed by a client and the server ended by each quit signal; the frame
# log shows the release went out. Also a line of several commands and q, the start-up
# messages and the port that cannot be opened.
set -u
civsim=$1
civctl=$2
fail=0
pids=()
work=$(mktemp -d)
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT

ok() { echo "ok   $1"; }
bad() { echo "FAIL $1"; fail=1; }

"$civsim" --log "$work/frames" >"$work/sim.out" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
port=$(head -n1 "$work/sim.out")
[ -n "$port" ] || { echo "FAIL civsim printed no port"; exit 1; }

# Starts the server on a free TCP port; sets $serve_pid and $tcp.
start_serve() {
  local err=$1; shift
  for attempt in 1 2 3 4 5; do
    tcp=$(( 20000 + RANDOM % 20000 ))
    "$civctl" --port "$port" serve --listen "$tcp" "$@" 2>"$err" &
    serve_pid=$!
    for _ in $(seq 100); do grep -q "listening on" "$err" && return 0; kill -0 $serve_pid 2>/dev/null || break; sleep 0.05; done
    wait $serve_pid 2>/dev/null
  done
  return 1
}

for sig in INT TERM HUP QUIT USR1 USR2 ALRM; do
  : >"$work/frames"
  start_serve "$work/serve.err" || { bad "serve did not start: $(cat "$work/serve.err")"; continue; }
  grep -qx "listening on 127.0.0.1:$tcp" "$work/serve.err" && ok "SIG$sig: says where it listens" \
    || bad "SIG$sig: stderr was '$(cat "$work/serve.err")'"
  exec 3<>"/dev/tcp/127.0.0.1/$tcp"
  printf 'T 1\n' >&3
  read -r -t 5 answer <&3
  [ "${answer%$'\r'}" = "RPRT 0" ] && ok "SIG$sig: keyed" || bad "SIG$sig: T 1 answered '$answer'"
  kill -"$sig" $serve_pid
  wait $serve_pid; st=$?
  exec 3<&- 3>&-
  [ $st -eq 0 ] && ok "SIG$sig: ends with status 0" || bad "SIG$sig: status $st"
  last=$(tail -n1 "$work/frames")
  [ "$last" = "FEFE94E01C0000FD" ] && ok "SIG$sig: released before it ended" || bad "SIG$sig: last frame '$last'"
done

# A server that died keyed (SIGKILL releases nothing): the next one says so at its start,
# and a client that comes and goes does not release it; T 0 does.
start_serve "$work/first.err" || bad "first serve did not start"
exec 3<>"/dev/tcp/127.0.0.1/$tcp"
printf 'T 1\n' >&3
read -r -t 5 answer <&3
[ "${answer%$'\r'}" = "RPRT 0" ] || bad "first serve: T 1 answered '$answer'"
# Killed while the keying client is still there: its going would release the transmitter.
kill -KILL $serve_pid; wait $serve_pid 2>/dev/null
exec 3<&- 3>&-
start_serve "$work/second.err" || bad "second serve did not start"
for _ in $(seq 400); do grep -q "transmitter is keyed" "$work/second.err" && break; sleep 0.05; done
grep -q "warning: the transmitter is keyed, and no client of this server keyed it" "$work/second.err" \
  && ok "found keyed at start: says so" || bad "found keyed: stderr '$(cat "$work/second.err")'"
exec 3<>"/dev/tcp/127.0.0.1/$tcp"
printf 't\n' >&3
read -r -t 5 answer <&3
exec 3<&- 3>&-
sleep 0.3
: >"$work/frames"
exec 3<>"/dev/tcp/127.0.0.1/$tcp"
printf 'T 0\n' >&3
read -r -t 5 answer <&3
exec 3<&- 3>&-
[ "${answer%$'\r'}" = "RPRT 0" ] && [ "$(head -n1 "$work/frames")" = "FEFE94E01C0000FD" ] \
  && ok "found keyed: the first frame after a client came and went is T 0's release" \
  || bad "found keyed: T 0 answered '$answer', frames '$(cat "$work/frames")'"
kill -TERM $serve_pid; wait $serve_pid

# A logger's poll on one line, and q answered before the server closes the connection.
if start_serve "$work/lines.err"; then
  exec 3<>"/dev/tcp/127.0.0.1/$tcp"
  printf 'fmv\nq\nf\n' >&3
  got=$(timeout 5 cat <&3 | tr -d '\r' | tr '\n' ' ')
  exec 3<&- 3>&-
  [ "$got" = "14074000 USB 3000 VFOA RPRT 0 " ] && ok "fmv, then q: answered, then closed" \
    || bad "fmv, then q: got '$got'"
  kill -TERM $serve_pid; wait $serve_pid
else
  bad "serve for the poll did not start: $(cat "$work/lines.err")"
fi

# Anything but loopback: the warning comes before the listening line.
tcp=$(( 20000 + RANDOM % 20000 ))
"$civctl" --port "$port" serve --listen "0.0.0.0:$tcp" 2>"$work/any.err" &
any=$!
for _ in $(seq 100); do grep -q "listening on" "$work/any.err" && break; sleep 0.05; done
kill -TERM $any; wait $any
if head -n1 "$work/any.err" | grep -q "no authentication" && sed -n 2p "$work/any.err" | grep -qx "listening on 0.0.0.0:$tcp"; then
  ok "warns before binding beyond loopback"
else
  bad "warning: '$(cat "$work/any.err")'"
fi

err=$("$civctl" --port /dev/civctl-missing serve 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q "Com File Open Error" <<<"$err" && ok "port that cannot be opened: status 2" \
  || bad "missing port: status $st, '$err'"

err=$("$civctl" --port "$port" serve --listen nowhere:1 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q "not an IP address" <<<"$err" && ok "bad --listen: status 2" || bad "bad --listen: $st '$err'"

err=$("$civctl" --port "$port" serve --max-tx -3 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q "max-tx" <<<"$err" && ok "bad --max-tx: status 2" || bad "bad --max-tx: $st '$err'"

err=$("$civctl" --port "$port" serve --idle soon 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q -- "--idle: 'soon' is not a number of seconds" <<<"$err" && ok "bad --idle: status 2" \
  || bad "bad --idle: $st '$err'"

err=$("$civctl" --port "$port" serve --ptt-release timeout --max-tx 0 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q -- "--ptt-release timeout needs a time limit: with --max-tx 0 nothing would release" <<<"$err" \
  && ok "--ptt-release timeout with no time limit: status 2" || bad "timeout without a limit: $st '$err'"
err=$("$civctl" --port "$port" serve --ptt-release later 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q -- "--ptt-release: 'later' is neither client nor timeout" <<<"$err" \
  && ok "bad --ptt-release: status 2" || bad "bad --ptt-release: $st '$err'"
err=$("$civctl" --port "$port" serve --ptt-release 2>&1 >/dev/null); st=$?
[ $st -eq 2 ] && grep -q -- "serve .*\[--ptt-release client|timeout\]" <<<"$err" \
  && ok "--ptt-release without a value: status 2, usage" || bad "--ptt-release without a value: $st '$err'"

# --ptt-release timeout: T 1 from a connection that then closes stays keyed, and the
# server's end (a signal) releases it.
if start_serve "$work/timeout.err" --ptt-release timeout; then
  : >"$work/frames"
  exec 3<>"/dev/tcp/127.0.0.1/$tcp"
  printf 'T 1\n' >&3
  read -r -t 5 answer <&3
  exec 3<&- 3>&-
  sleep 0.3
  [ "${answer%$'\r'}" = "RPRT 0" ] && grep -q 1C0001FD "$work/frames" && ! grep -q 1C0000FD "$work/frames" \
    && ok "--ptt-release timeout: keyed, and kept after its client went" \
    || bad "--ptt-release timeout: T 1 answered '$answer', frames '$(cat "$work/frames")'"
  kill -TERM $serve_pid; wait $serve_pid
  [ "$(tail -n1 "$work/frames")" = "FEFE94E01C0000FD" ] && ok "--ptt-release timeout: the end releases" \
    || bad "--ptt-release timeout: frames at the end '$(cat "$work/frames")'"
else
  bad "serve --ptt-release timeout did not start: $(cat "$work/timeout.err")"
fi

# A client that says nothing is disconnected after --idle SECONDS.
if start_serve "$work/idle.err" --idle 1; then
  exec 3<>"/dev/tcp/127.0.0.1/$tcp"
  if read -r -t 10 line <&3; then bad "--idle 1: got '$line' instead of the end"; else
    [ $? -le 128 ] && ok "--idle 1: the silent client is disconnected" || bad "--idle 1: still connected after 10 s"
  fi
  exec 3<&- 3>&-
  kill -TERM $serve_pid; wait $serve_pid
else
  bad "serve --idle 1 did not start: $(cat "$work/idle.err")"
fi
exit $fail
