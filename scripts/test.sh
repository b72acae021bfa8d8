#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# CIV_WERROR=ON in the environment makes every warning an error (.ci/run sets it).
cmake --preset default -DCIV_WERROR="${CIV_WERROR:-OFF}"
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)"
