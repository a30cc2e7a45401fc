# zamo_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [EXCLUDE <files>...])
#   The static library zamo_<name> from every .cpp in src/<name> (and its
#   subfolders), less the EXCLUDE files (paths relative to the folder, such
#   as an executable's entry). Headers are included as "<name>/Header.h" from src/.
#
# zamo_tests(<name> [DEPS <targets>...] [DATA_DIR])
#   One GoogleTest executable zamo_<name>_tests from every .cpp in
#   tests/<name>, each test registered with CTest.
#
# zamo_benchmark(<name> SOURCES <files>... DEPS <targets>...)

function(zamo_warnings target)
  target_compile_options(${target} PRIVATE ${ZAMO_WARNING_FLAGS})
endfunction()

function(zamo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(zamo_${name} STATIC ${sources} ${headers})
  target_include_directories(zamo_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(zamo_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zamo_warnings(zamo_${name})
endfunction()

function(zamo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(zamo_${name}_tests ${sources})
  target_include_directories(zamo_${name}_tests PRIVATE
    "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(zamo_${name}_tests PRIVATE
    zamo_${name} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(zamo_${name}_tests PRIVATE
    ZAMO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ZAMO_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  zamo_warnings(zamo_${name}_tests)
  gtest_discover_tests(zamo_${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(zamo_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(zamo_bench_${name} ${ARG_SOURCES})
  target_link_libraries(zamo_bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # Benchmarks set their documents up with the tests' helpers.
  target_include_directories(zamo_bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  zamo_warnings(zamo_bench_${name})
endfunction()
