#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the program on a simulated transceiver
# (civcontrol-demo). With a transceiver on the desk, start build/app/civcontrol instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target civcontrol-demo civcontrol civctl civsim
exec build/demo/civcontrol-demo "$@"
