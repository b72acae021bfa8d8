# Project-wide compile settings, applied per target so nothing lands in CMAKE_CXX_FLAGS.
add_library(civ_options INTERFACE)
target_compile_options(civ_options INTERFACE -Wall -Wextra)
if(CIV_SANITIZE)
  target_compile_options(civ_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(civ_options INTERFACE -fsanitize=address,undefined)
endif()
