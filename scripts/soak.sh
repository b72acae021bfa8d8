#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The full soaks: 10,000 automatic read-out cycles with faults switched at random, then
# 100 hang-up cycles, then ten minutes of the network server with eight polling clients
# while the device goes away and comes back. Each prints its figures; tens of minutes in all.
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:-10000}
hangups=${2:-100}
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target soak_fault_tests soak_hangup_tests soak_serve_tests
export QT_QPA_PLATFORM=offscreen
status=0
build/tests/soak/soak_fault_tests "$cycles" 50 || status=1
build/tests/soak/soak_hangup_tests "$hangups" || status=1
build/tests/soak/soak_serve_tests 600 8 3000 || status=1
exit $status
