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

# Warnings for our own code only (see zamo_warnings in ZamoTargets.cmake).
set(ZAMO_WARNING_FLAGS -Wall -Wextra)
