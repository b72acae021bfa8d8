#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the top of every source file that lacks it: C++ files get
# "// SPDX-License-Identifier: GPL-3.0-or-later", shell and CMake files the same after
# "#" (below the #! line of a script). A file that has the line is left as it is, so it
# can run again after every merge. Usage: spdx.sh [--check]; --check changes nothing,
# lists the files without the line, and fails if there is one.
set -euo pipefail

# All in one function: bash has read the whole of it before the run adds the line to
# this very file.
main() {
  cd "$(dirname "$0")/.."
  id='SPDX-License-Identifier: GPL-3.0-or-later'
  check=false
  [ "${1:-}" = --check ] && check=true

  missing=0
  while IFS= read -r -d '' file; do
    # The line belongs on the first line, or on the second under a #! line.
    head -n 2 "$file" | grep -qF "$id" && continue
    missing=$((missing + 1))
    if $check; then
      echo "no licence line: $file"
      continue
    fi
    case "$file" in
      *.cpp | *.h) comment="// $id" ;;
      *) comment="# $id" ;;
    esac
    text=$(cat "$file"; echo x)  # the x keeps the file's last newlines
    text=${text%x}
    if [[ $text == '#!'* ]]; then
      first=${text%%$'\n'*}
      printf '%s\n%s\n%s' "$first" "$comment" "${text#*$'\n'}" >"$file"
    else
      printf '%s\n%s' "$comment" "$text" >"$file"
    fi
    echo "added: $file"
  done < <(find app window server radio link platform sim cli demo tests bench fuzz cmake scripts man data \
             \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.cmake' -o -name CMakeLists.txt \) -print0
           printf '%s\0' CMakeLists.txt .ci/run)

  if $check && [ $missing -gt 0 ]; then
    echo "$missing files without the licence line; bash scripts/spdx.sh adds it" >&2
    exit 1
  fi
  $check && echo "every source file has the licence line"
  exit 0
}

main "$@"
