#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures every performance figure in one run and rewrites docs/performance.md; the notes
# under the table come from docs/performance-notes.md, which is written by hand.
# Usage: perf.sh [cpu-seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
cpu_seconds=${1:-60}
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" \
  --target bench_exchange bench_bus bench_readout bench_listen bench_cycle bench_window bench_tuning bench_scope bench_channels bench_scope_view bench_server civcontrol civsim
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
echo "== exchange over a pseudo-terminal"
build/bench/link/bench_exchange 300 3 | tee "$out/exchange"
echo "== the link on a busy bus, against the simulator"
build/bench/link/bench_bus 200 1000 | tee "$out/bus"
echo "== read-out against the simulator at 9600 bit/s"
build/bench/sim/bench_readout 50 | tee "$out/readout"
echo "== the radio listening between jobs, and a meter read, at 9600 bit/s"
build/bench/radio/bench_listen 200 200 | tee "$out/listen"
echo "== the memory channels read through the radio at 9600 and 115200 bit/s"
build/bench/radio/bench_channels | tee "$out/channels"
echo "== the scope through the radio at 115200 bit/s, alone and beside a read-out"
build/bench/radio/bench_scope 10 | tee "$out/scope"
echo "== the window's read-out cycle and CPU"
build/bench/window/bench_cycle build/sim/civsim 200 "$cpu_seconds" 2>/dev/null | tee "$out/cycle"
echo "== the window's event latency, CPU and memory while its radio works"
build/bench/window/bench_window build/sim/civsim 10 "$cpu_seconds" 2>/dev/null | tee "$out/window"
echo "== tuning by the mouse wheel: a step to its set frame at 9600 bit/s"
build/bench/window/bench_tuning 200 2>/dev/null | tee "$out/tuning"
echo "== the Scope view at the full sweep rate, at 1x and 2x"
build/bench/window/bench_scope_view 20 2>/dev/null | tee "$out/scopeview"
QT_SCALE_FACTOR=2 build/bench/window/bench_scope_view 20 2>/dev/null | tee -a "$out/scopeview"
echo "== the rig-control server beside the read-out"
build/bench/server/bench_server 10 | tee "$out/server"
echo "== start-up under Xvfb"
unset QT_QPA_PLATFORM
bash scripts/startup.sh build/app/civcontrol 7 | tee "$out/startup"

doc=docs/performance.md
{
  echo "# Performance"
  echo
  echo "Measured in one run by \`bash scripts/perf.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores,"
  echo "Qt $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | cut -d+ -f1). The exchange figures run"
  echo "over a pseudo-terminal; the read-out figures against the simulated transceiver paced"
  echo "at 9600 bits per second (10 bits a byte); start-up under Xvfb."
  echo
  echo "| Figure | Measured | Goal | |"
  echo "|---|---|---|---|"
  cat "$out"/exchange "$out"/bus "$out"/readout "$out"/listen "$out"/cycle "$out"/window "$out"/tuning "$out"/channels "$out"/scope "$out"/scopeview "$out"/server "$out"/startup | grep '^FIGURE|' |
    awk -F'|' '{ printf "| %s | %s | %s | %s |\n", $2, $3, $4, $5 }'
  echo
  # Written by hand, kept apart so that a run loses none of it.
  cat docs/performance-notes.md
  echo
  echo "Raw output:"
  echo
  echo '```'
  cat "$out"/exchange "$out"/bus "$out"/readout "$out"/listen "$out"/channels "$out"/scope "$out"/cycle "$out"/window "$out"/tuning "$out"/scopeview "$out"/server "$out"/startup | grep -v '^FIGURE|'
  echo '```'
} >"$doc"
echo "wrote $doc"
