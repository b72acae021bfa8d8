#!/usr/bin/env bash
# Measures every performance figure in one run and rewrites docs/performance.md.
# Usage: perf.sh [cpu-seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
cpu_seconds=${1:-60}
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" \
  --target bench_exchange bench_bus bench_readout bench_cycle bench_window bench_server civcontrol civsim
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
echo "== exchange over a pseudo-terminal"
build/bench/link/bench_exchange 300 3 | tee "$out/exchange"
echo "== the link on a busy bus, against the simulator"
build/bench/link/bench_bus 200 1000 | tee "$out/bus"
echo "== read-out against the simulator at 9600 bit/s"
build/bench/sim/bench_readout 50 | tee "$out/readout"
echo "== the window's read-out cycle and CPU"
build/bench/window/bench_cycle build/sim/civsim 200 "$cpu_seconds" 2>/dev/null | tee "$out/cycle"
echo "== the window's event latency, CPU and memory while its radio works"
build/bench/window/bench_window build/sim/civsim 10 "$cpu_seconds" 2>/dev/null | tee "$out/window"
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
  cat "$out"/exchange "$out"/bus "$out"/readout "$out"/cycle "$out"/window "$out"/server "$out"/startup | grep '^FIGURE|' |
    awk -F'|' '{ printf "| %s | %s | %s | %s |\n", $2, $3, $4, $5 }'
  echo
  echo "Notes"
  echo
  echo "- A pseudo-terminal passes a frame at once, so each reply arrives while the link"
  echo "  still waits its ReadWaitTime: a read-out then takes less than the serial sum of"
  echo "  waits and wire time that the limits add up. On a real 9600 bit/s line the frame"
  echo "  sent also takes its wire time."
  echo "- The p99 of a successful exchange is the 25 ms sleep waking up late when the"
  echo "  machine is busy; with ReadWaitTime 0 the line's own cost is shown below."
  echo "- The bus figures run against the simulated transceiver over its pseudo-terminal."
  echo "  The echo and broadcast ones pace it at 9600 bit/s with ReadWaitTime 0, so an"
  echo "  exchange lasts its wire time and the echo's 6.25 ms shows in full; \"frames sent\""
  echo "  counts the simulator's received frames, one per attempt."
  echo "- The server's clients are threads of their own with blocking sockets; the"
  echo "  read-out (frequency, then power, a 25 ms tick apart) keeps the frequency fresh,"
  echo "  so a poll is answered without an exchange. The set is timed through the server"
  echo "  and, alone, as the exchange the radio layer runs for it."
  echo "- The read-out cycle under Auto is the time from one frequency read to the next as"
  echo "  Timer1 runs it. 75.8 ms is the cycle of the window before its radio had a thread"
  echo "  of its own, measured by this benchmark on this machine (75.95 ms again from that"
  echo "  version on 2026-12-16)."
  echo "- CPU is spent mostly on thread switches, 70 to 130 us each on this virtual"
  echo "  machine. A read-out cycle wakes the window's thread once, for both reads, and the"
  echo "  radio's thread three times: for the pause before the read-out, which the radio"
  echo "  waits itself, and for the link's two waits. About 1.5 preemptions a cycle come on"
  echo "  top, when a frame written to the pseudo-terminal wakes the kernel worker that"
  echo "  passes it on. That is 5.5 switches a cycle, against 8.6 before the pause moved to"
  echo "  the radio's thread and 4.6 for the blocking window. Runs of 30 s measured 0.84 to"
  echo "  1.03 % of one core on 2026-12-16."
  echo
  echo "Raw output:"
  echo
  echo '```'
  cat "$out"/exchange "$out"/bus "$out"/readout "$out"/cycle "$out"/window "$out"/server "$out"/startup | grep -v '^FIGURE|'
  echo '```'
} >"$doc"
echo "wrote $doc"
