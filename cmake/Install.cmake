# Install rules: the libraries, the public headers (the umbrella headers and the tree's headers they
# reach, nothing else) and the package files that find_package reads.

# Appends to `out` every header of the tree (as a path from the project root) that `file` includes,
# directly or through other headers.
function(dz_reached_headers file out)
  set(reached ${${out}})
  set(pending ${file})
  while(pending)
    list(POP_FRONT pending current)
    file(STRINGS ${current} lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/${header} AND NOT header IN_LIST reached)
        list(APPEND reached ${header})
        list(APPEND pending ${PROJECT_SOURCE_DIR}/${header})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

set(umbrellas ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/DIZivadoVevadiro.h)
if(TARGET dz_sdl)
  list(APPEND umbrellas ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/sdl.h)
endif()
set(public_headers)
foreach(umbrella IN LISTS umbrellas)
  dz_reached_headers(${umbrella} public_headers)
endforeach()

set(include_dir ${CMAKE_INSTALL_INCLUDEDIR}/DIZivadoVevadiro)
install(FILES ${umbrellas} DESTINATION ${include_dir})
foreach(header IN LISTS public_headers)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${include_dir}/${dir})
endforeach()

install(TARGETS ${DZ_EXPORTED} EXPORT DIZivadoVevadiroTargets)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/DIZivadoVevadiro)
install(EXPORT DIZivadoVevadiroTargets NAMESPACE DIZivadoVevadiro:: DESTINATION ${package_dir})
include(CMakePackageConfigHelpers)
if(TARGET dz_sdl)
  set(DZ_CONFIG_SDL2 ON)
else()
  set(DZ_CONFIG_SDL2 OFF)
endif()
configure_package_config_file(cmake/DIZivadoVevadiroConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/DIZivadoVevadiroConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DIZivadoVevadiroConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DIZivadoVevadiroConfig.cmake
              ${PROJECT_BINARY_DIR}/DIZivadoVevadiroConfigVersion.cmake DESTINATION ${package_dir})
