# morva_wayland_protocol(<target> <protocol xml>...): generates the client
# glue of each protocol description with wayland-scanner into the build tree
# and adds it to <target>, whose sources then include
# "<xml name>-client-protocol.h". Nothing generated is kept in the tree.
function(morva_wayland_protocol target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${out_dir})
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${out_dir}/${name}-client-protocol.h ${out_dir}/${name}-protocol.c
      COMMAND ${MORVA_WAYLAND_SCANNER} client-header ${xml} ${out_dir}/${name}-client-protocol.h
      COMMAND ${MORVA_WAYLAND_SCANNER} private-code ${xml} ${out_dir}/${name}-protocol.c
      DEPENDS ${xml}
      COMMENT "wayland-scanner: ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out_dir}/${name}-client-protocol.h ${out_dir}/${name}-protocol.c)
    # AddressSanitizer describes each instrumented global with the full name
    # of its file, which -ffile-prefix-map does not reach: the generated
    # tables (wayland-scanner's, not ours to check) go without that, so no
    # binary names the build tree.
    if(MORVA_SANITIZE OR MORVA_BUILD_FUZZERS)
      if(CMAKE_C_COMPILER_ID STREQUAL "Clang")
        set_source_files_properties(${out_dir}/${name}-protocol.c PROPERTIES
                                    COMPILE_OPTIONS "-mllvm;-asan-globals=0")
      else()
        set_source_files_properties(${out_dir}/${name}-protocol.c PROPERTIES
                                    COMPILE_OPTIONS "--param;asan-globals=0")
      endif()
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
