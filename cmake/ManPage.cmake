# SPDX-License-Identifier: GPL-3.0-or-later
# Makes one manual page from a program's --help and a hand-written include file:
#   cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=<path> -DINCLUDE=<file.h2m> -DVERSION=<v>
#         -DOUTPUT=<page.1.gz> -P ManPage.cmake
# The program is run by its bare name from its own folder, so the page shows
# "Usage: civctl ..." and no build path; without a display, as on a build machine.
get_filename_component(dir "${PROGRAM}" DIRECTORY)
get_filename_component(name "${PROGRAM}" NAME)
set(ENV{PATH} "${dir}:$ENV{PATH}")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 --version-string=${VERSION}
          --include=${INCLUDE} --output=${page} ${name}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not make the page of ${name} (${status})")
endif()
# -n: no name or time stamp in the archive, so the same page compresses the same.
execute_process(COMMAND "${GZIP}" -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page} (${status})")
endif()
