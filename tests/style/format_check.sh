#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tree follows its .clang-format: every C++ file is already in that form. Another
# major version of clang-format formats some lines differently, so only the one the tree
# was formatted with is asked. CLANG_FORMAT names another binary of that version.
set -euo pipefail
root=$1
expected_major=14
clang_format=${CLANG_FORMAT:-clang-format}
cd "$root"
if ! version=$("$clang_format" --version 2>/dev/null); then
  echo "$clang_format not found: the format check needs clang-format $expected_major" >&2
  exit 1
fi
major=$(sed -nE 's/.*clang-format version ([0-9]+)\..*/\1/p' <<<"$version")
if [ "$major" != "$expected_major" ]; then
  echo "$clang_format is version ${major:-unknown} ($version); the tree was formatted with" \
       "clang-format $expected_major, and another version formats some lines differently." \
       "Install clang-format $expected_major, or set CLANG_FORMAT to it." >&2
  exit 1
fi
mapfile -t files < <(find app window server radio link platform sim cli demo tests bench fuzz \
  -name '*.cpp' -o -name '*.h' | sort)
"$clang_format" --dry-run --Werror "${files[@]}"
echo "${#files[@]} files in the form clang-format $major gives from .clang-format"
