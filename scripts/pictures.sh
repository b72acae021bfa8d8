#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the pictures in docs/ under Xvfb against the simulated transceiver: the window
# and the window with the operating panel open, each at 1x and 2x.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target window_picture
draw() { xvfb-run -a -s "-screen 0 1600x1400x24" build/bench/window/window_picture "$@"; }
draw docs/window.png
QT_SCALE_FACTOR=2 draw docs/window-2x.png
draw docs/window-panel.png --panel --transmit
QT_SCALE_FACTOR=2 draw docs/window-panel-2x.png --panel --transmit
