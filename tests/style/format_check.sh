#!/usr/bin/env bash
# The tree follows its .clang-format: every C++ file is already in that form.
set -euo pipefail
root=$1
cd "$root"
mapfile -t files < <(find app window server radio link platform sim cli demo tests bench fuzz \
  -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files in the form .clang-format gives"
