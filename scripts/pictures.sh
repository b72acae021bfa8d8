#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the pictures in docs/ under Xvfb against the simulated transceiver: the window,
# the window with the operating panel open, and the Scope view over civsim's own sweeps
# with a few signals, each at 1x and 2x.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target window_picture scope_picture civsim
draw() { xvfb-run -a -s "-screen 0 1600x1400x24" build/bench/window/window_picture "$@"; }
draw docs/window.png
QT_SCALE_FACTOR=2 draw docs/window-2x.png
draw docs/window-panel.png --panel --transmit
QT_SCALE_FACTOR=2 draw docs/window-panel-2x.png --panel --transmit

# The Scope view: civsim at the scope's full rate with three signals around 14.074 MHz
# (and the carrier it shows 1.5 kHz above the tuned frequency).
scope() {
  local port_file
  port_file=$(mktemp)
  build/sim/civsim --bps 115200 --signal 14062000:95 --signal 14080000:140 --signal 14091000:105 \
    >"$port_file" &
  local sim=$!
  for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
  local status=0
  draw_scope "$(head -n1 "$port_file")" "$1" || status=$?
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  rm -f "$port_file"
  return "$status"
}
draw_scope() { xvfb-run -a -s "-screen 0 2400x1600x24" build/bench/window/scope_picture "$@"; }
scope docs/scope.png
QT_SCALE_FACTOR=2 scope docs/scope-2x.png
