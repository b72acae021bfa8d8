# SPDX-License-Identifier: GPL-3.0-or-later
# Project-wide compile settings. Warnings go through the civ_options target; the
# sanitizers apply to every target of the build, tests included, so they are set for
# the whole directory tree rather than per target.
add_library(civ_options INTERFACE)
# -Wconversion as GCC means it for C++: clang's adds sign conversions as well, which the
# code does not claim to be free of.
target_compile_options(civ_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                       $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
# Off by default: another compiler or Qt may warn where ours do not, and a user's build
# should not fail for it. .ci/run turns it on.
if(CIV_WERROR)
  target_compile_options(civ_options INTERFACE -Werror)
endif()

if(CIV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CIV_FUZZ)
  # Coverage for the fuzzer in every library, and the sanitizers that catch what it finds.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
