#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every window program's --help lists the options every window program takes (the
# server beside the window among them), the same for each, without a display.
set -u
fail=0
first_options=
for exe in "$@"; do
  name=$(basename "$exe")
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --help 2>&1); status=$?
  [ $status -eq 0 ] || { echo "FAIL $name --help (status $status): $help"; fail=1; continue; }
  for option in '--listen [HOST:]PORT' '--max-tx SECONDS' '-h, --help' '-v, --version'; do
    if grep -qF -- "  $option " <<<"$help"; then echo "ok   $name: $option"; else echo "FAIL $name lacks $option"; fail=1; fi
  done
  options=$(sed -n '/^Options:/,$p' <<<"$help")
  if [ -z "$first_options" ]; then
    first_options=$options
  elif [ "$options" != "$first_options" ]; then
    echo "FAIL $name's options differ from $(basename "$1")'s:"
    diff <(echo "$first_options") <(echo "$options")
    fail=1
  fi
done
exit $fail
