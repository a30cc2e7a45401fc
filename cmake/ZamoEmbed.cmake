# zamo_embed_files(<target> FUNCTION <name> HEADER <header> BASE_DIR <dir> FILES <files>...)
#   Compiles the files into <target> as a table of {path relative to BASE_DIR,
#   bytes}, returned by `std::span<const zamo::EmbeddedFile> zamo::<name>()`.
#   <header> (included as written) declares the struct EmbeddedFile with the
#   members Path and Bytes, and the function. The table is regenerated
#   whenever one of the files changes.

function(zamo_embed_files target)
  cmake_parse_arguments(ARG "" "FUNCTION;HEADER;BASE_DIR" "FILES" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DFUNCTION=${ARG_FUNCTION}"
            "-DHEADER=${ARG_HEADER}" "-DBASE_DIR=${ARG_BASE_DIR}" "-DFILES=${ARG_FILES}"
            -P "${PROJECT_SOURCE_DIR}/cmake/ZamoEmbedScript.cmake"
    DEPENDS ${ARG_FILES} "${PROJECT_SOURCE_DIR}/cmake/ZamoEmbedScript.cmake"
    COMMENT "Embedding files into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
