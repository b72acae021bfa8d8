#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets and runs each for a number of executions (default 100000).
# Findings are written to build-fuzz/findings/; each one becomes a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}
bash scripts/deps.sh
cmake --preset fuzz -DCIV_WERROR="${CIV_WERROR:-OFF}" >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_commands fuzz_text fuzz_protocol fuzz_replies fuzz_listen fuzz_scope
mkdir -p build-fuzz/findings
status=0
for target in fuzz_commands fuzz_text fuzz_protocol fuzz_replies fuzz_listen fuzz_scope; do
  corpus=fuzz/corpus/${target#fuzz_}
  work=build-fuzz/corpus-${target#fuzz_}
  mkdir -p "$work"
  # Protocol lines reach their 1 KiB bound only in longer inputs.
  max_len=512
  [ "$target" = fuzz_protocol ] && max_len=2048
  echo "== $target: $runs runs"
  if ! build-fuzz/fuzz/$target -runs="$runs" -max_len="$max_len" -artifact_prefix=build-fuzz/findings/ \
        -print_final_stats=1 "$work" "$corpus" 2>build-fuzz/$target.log; then
    status=1
    tail -30 build-fuzz/$target.log
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" build-fuzz/$target.log || true
done
exit $status
