#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build tree, as an operator's `cpack -G DEB` does,
# into a folder of its own, and checks what an installation gets from it: the exact
# file list, the control fields (Depends from the binaries must name the Qt serial-port
# library), and, from the packaged programs run without a display, --version and
# manual pages that hold every option --help shows.
set -u
cpack=$1
build=$2
version=$3
expected_files=$4
fail=0
bad() { echo "FAIL $*"; fail=1; }
ok() { echo "ok   $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack -G DEB"
  exit 1
fi
deb="$work/out/civcontrol_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL no package $deb"; exit 1; }
ok "package $(basename "$deb")"

# The file list, exactly: the programs and their data, nothing of the tests,
# benchmarks or fuzz targets.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
if diff -u <(sort "$expected_files") "$work/files"; then ok "file list"; else bad "file list differs (- expected, + packaged)"; fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = civcontrol ] && ok "Package" || bad "Package: $(field Package)"
[ "$(field Version)" = "$version" ] && ok "Version" || bad "Version: $(field Version)"
[ "$(field Section)" = hamradio ] && ok "Section" || bad "Section: $(field Section)"
grep -qE '^[^<]+ <[^@>]+@[^>]+>$' <<<"$(field Maintainer)" && ok "Maintainer" || bad "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 2 ] && ok "Description" || bad "Description too short: $(field Description)"
depends=$(field Depends)
grep -qE '(^|, )libqt6serialport6( |,|$)' <<<"$depends" && ok "Depends names libqt6serialport6" \
  || bad "Depends lacks libqt6serialport6: $depends"

dpkg-deb -x "$deb" "$work/root"
for program in civcontrol civcontrol-demo civctl civsim; do
  exe="$work/root/usr/bin/$program"
  page="$work/root/usr/share/man/man1/$program.1.gz"
  # No display and no platform chosen: the window programs must answer before Qt looks for one.
  run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@"; }

  v=$(run --version 2>&1); status=$?
  if [ $status -eq 0 ] && grep -qxE "$program ${version//./\\.} \(Qt [0-9]+\.[0-9]+\.[0-9]+\)" <<<"$v"; then
    ok "$program --version: $v"
  else
    bad "$program --version (status $status): $v"
  fi

  help=$(run --help 2>&1); status=$?
  [ $status -eq 0 ] || { bad "$program --help (status $status): $help"; continue; }
  # Rendered as a reader sees it, wide enough that no option is broken over lines.
  text=$(MANWIDTH=1000 man -E ascii --warnings -l "$page" 2>"$work/man.err")
  if [ -s "$work/man.err" ] || [ -z "$text" ]; then
    bad "$program(1) does not render cleanly: $(cat "$work/man.err")"
    continue
  fi
  if grep -qF -- "$build" <<<"$text"; then bad "$program(1) names the build folder"; fi
  options=$(grep -oE -- '(^|[[:space:],[])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed 's/^[^-]*//' | sort -u)
  [ -n "$options" ] || { bad "$program --help shows no options"; continue; }
  missing=()
  for option in $options; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)" <<<"$text" || missing+=("$option")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    ok "$program(1) holds every option of --help: $(echo $options)"
  else
    bad "$program(1) lacks ${missing[*]}"
  fi
done

exit $fail
