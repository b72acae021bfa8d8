# Project-wide compile settings. Warnings go through the civ_options target; the
# sanitizers apply to every target of the build, tests included, so they are set for
# the whole directory tree rather than per target.
add_library(civ_options INTERFACE)
target_compile_options(civ_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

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
