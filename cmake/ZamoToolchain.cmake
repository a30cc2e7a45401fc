# Compiler and linker settings shared by every target.

find_program(ZAMO_CCACHE ccache)
if(ZAMO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${ZAMO_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ZAMO_CCACHE}")
endif()

find_program(ZAMO_MOLD mold)
if(ZAMO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Golden pixel values depend on exact IEEE single-precision arithmetic:
# no fused multiply-add contraction, never -ffast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)

option(ZAMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZAMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

option(ZAMO_TSAN "Build with ThreadSanitizer" OFF)
if(ZAMO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# libFuzzer targets (clang only): every library is built with the fuzzer's
# coverage instrumentation and AddressSanitizer and UndefinedBehaviorSanitizer;
# the fuzz executables add libFuzzer's main.
option(ZAMO_FUZZ "Build the libFuzzer targets under fuzz/ (clang)" OFF)
if(ZAMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZAMO_FUZZ needs clang (the fuzz preset sets it)")
  endif()
  # clang 14 cannot emit the function-type check of coroutine frames under
  # coverage instrumentation ("Cannot represent a difference across
  # sections" in the shell's coroutine tasks): that one check is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own code only (see zamo_warnings in ZamoTargets.cmake).
set(ZAMO_WARNING_FLAGS -Wall -Wextra)
