#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time from start to the window shown, and resident memory once shown, of a program
# under a fresh Xvfb. Usage: startup.sh PROGRAM [runs]. Prints FIGURE lines.
set -euo pipefail
prog=$1
runs=${2:-5}
inner=$(mktemp)
cat >"$inner" <<'INNER'
set -euo pipefail
prog=$1; runs=$2
best=""; all=()
for i in $(seq "$runs"); do
  t0=$(date +%s%N)
  "$prog" >/dev/null 2>&1 &
  pid=$!
  until xwininfo -root -tree 2>/dev/null | grep -q '"CIV Control"'; do
    sleep 0.002
    if [ $(( ($(date +%s%N) - t0) / 1000000 )) -gt 10000 ]; then echo "window never shown" >&2; kill $pid; exit 1; fi
  done
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  all+=("$ms")
  sleep 1
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
done
sorted=($(printf '%s\n' "${all[@]}" | sort -n))
median=${sorted[$(( ${#sorted[@]} / 2 ))]}
echo "start to window shown over $runs runs: ${all[*]} ms (median $median ms); resident memory $((rss / 1024)) MiB"
verdict=missed; [ "$median" -lt 300 ] && verdict=met
echo "FIGURE|start to window shown (median of $runs, Xvfb)|$median ms|under 300 ms|$verdict"
verdict=missed; [ "$rss" -lt $((60 * 1024)) ] && verdict=met
echo "FIGURE|resident memory with the window shown|$((rss / 1024)) MiB|under 60 MB|$verdict"
INNER
xvfb-run -a -s "-screen 0 1024x768x24" bash "$inner" "$prog" "$runs"
rm -f "$inner"
