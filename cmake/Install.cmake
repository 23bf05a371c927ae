# Install rules: the libraries, the public headers under their one root, and the package files that
# find_package and pkg-config read. The core (every library not under backends/) is one package;
# each component (sdl, and any other backend built) is found on request, with its own dependencies,
# so a host that wants the core alone needs nothing a component needs.

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(DIRECTORY ${DZ_PUBLIC_INCLUDE}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${DZ_GENERATED_INCLUDE}/DIZivadoVevadiro/Version.h ${DZ_GENERATED_INCLUDE}/DIZivadoVevadiro/Export.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/DIZivadoVevadiro)

# The pkg-config modules a library links through a PkgConfig:: target, as `prefix=module;module`
# entries. FindPkgConfig keeps the arguments of each pkg_check_modules call in its cache.
function(dz_library_modules library out)
  get_target_property(links ${library} LINK_LIBRARIES)
  set(found)
  foreach(link IN LISTS links)
    if(link MATCHES "^PkgConfig::(.+)$")
      set(prefix ${CMAKE_MATCH_1})
      set(modules ${__pkg_config_arguments_${prefix}})
      list(REMOVE_ITEM modules REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
      string(JOIN "," modules ${modules})
      list(APPEND found "${prefix}=${modules}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The libraries of this tree that `library` links, directly.
function(dz_library_deps library out)
  get_target_property(links ${library} LINK_LIBRARIES)
  set(found)
  foreach(link IN LISTS links)
    if(link IN_LIST DZ_EXPORTED)
      list(APPEND found ${link})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# `libraries` ordered so that each comes before every library it links, as a static link needs.
function(dz_link_order libraries_var out)
  set(order)
  set(pending ${${libraries_var}})
  while(pending)
    set(progress FALSE)
    foreach(library IN LISTS pending)
      # Ready when no other pending library still needs it.
      set(needed FALSE)
      foreach(other IN LISTS pending)
        dz_library_deps(${other} deps)
        if(library IN_LIST deps)
          set(needed TRUE)
        endif()
      endforeach()
      if(NOT needed)
        list(APPEND order ${library})
        list(REMOVE_ITEM pending ${library})
        set(progress TRUE)
        break()
      endif()
    endforeach()
    if(NOT progress)
      message(FATAL_ERROR "The libraries ${pending} link each other in a cycle")
    endif()
  endwhile()
  set(${out} ${order} PARENT_SCOPE)
endfunction()

# Writes the find_package part of one package: the CMake file that finds its pkg-config modules.
function(dz_write_dependencies file modules_var)
  set(text "# Written by the install rules: what these targets link through pkg-config.\n")
  string(APPEND text "set(_dz_found TRUE)\nset(_dz_missing)\n")
  foreach(entry IN LISTS ${modules_var})
    string(REGEX REPLACE "=.*" "" prefix "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" list "${entry}")
    string(REPLACE "," " " list "${list}")
    string(APPEND text "pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${list})\n"
                       "if(NOT ${prefix}_FOUND)\n  set(_dz_found FALSE)\n"
                       "  list(APPEND _dz_missing ${list})\nendif()\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# Writes one pkg-config file: NAME.pc with the libraries, in link order, and the modules they need.
function(dz_write_pc name description libraries_var modules_var requires)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(libdir "${CMAKE_INSTALL_LIBDIR}")
  else()
    set(libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(includedir "${CMAKE_INSTALL_INCLUDEDIR}")
  else()
    set(includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  endif()
  # The prefix is found from where the file lies, so the package can be installed anywhere.
  set(up "\${pcfiledir}")
  string(REPLACE "/" ";" parts "${pkgconfig_dir}")
  foreach(part IN LISTS parts)
    string(APPEND up "/..")
  endforeach()
  set(libs "-L\${libdir}")
  foreach(library IN LISTS ${libraries_var})
    get_target_property(output ${library} OUTPUT_NAME)
    string(APPEND libs " -l${output}")
  endforeach()
  set(required ${requires})
  foreach(entry IN LISTS ${modules_var})
    string(REGEX REPLACE "^[^=]*=" "" list "${entry}")
    string(REPLACE "," ";" list "${list}")
    list(APPEND required ${list})
  endforeach()
  list(REMOVE_DUPLICATES required)
  string(JOIN ", " required ${required})
  file(WRITE ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
       "prefix=${up}\nlibdir=${libdir}\nincludedir=${includedir}\n\n"
       "Name: ${name}\nDescription: ${description}\nVersion: ${PROJECT_VERSION}\n"
       "Requires: ${required}\n"
       "Cflags: -std=c++20 -I\${includedir}\nLibs: ${libs}\n")
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc DESTINATION ${pkgconfig_dir})
endfunction()

# The core.
set(core)
foreach(library IN LISTS DZ_EXPORTED)
  get_target_property(component ${library} DZ_COMPONENT)
  if(NOT component)
    list(APPEND core ${library})
  endif()
endforeach()
set(core_modules)
foreach(library IN LISTS core)
  dz_library_modules(${library} found)
  list(APPEND core_modules ${found})
endforeach()
list(REMOVE_DUPLICATES core_modules)
dz_link_order(core core)
install(TARGETS ${core} dz_render_target EXPORT ${PROJECT_NAME}Targets)
install(EXPORT ${PROJECT_NAME}Targets NAMESPACE ${PROJECT_NAME}:: DESTINATION ${package_dir})
dz_write_dependencies(${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}Dependencies.cmake core_modules)
dz_write_pc(${PROJECT_NAME} "The diagnosis survey and the UI platform it runs on" core core_modules "")
set(package_files ${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}Dependencies.cmake)

# Each component: its own targets, dependencies and pkg-config file, which requires the core's.
foreach(library IN LISTS DZ_EXPORTED)
  get_target_property(component ${library} DZ_COMPONENT)
  if(NOT component)
    continue()
  endif()
  dz_library_modules(${library} modules)
  install(TARGETS ${library} EXPORT ${PROJECT_NAME}-${component}Targets)
  install(EXPORT ${PROJECT_NAME}-${component}Targets NAMESPACE ${PROJECT_NAME}:: DESTINATION ${package_dir})
  dz_write_dependencies(${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}-${component}Dependencies.cmake modules)
  list(APPEND package_files ${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}-${component}Dependencies.cmake)
  set(single ${library})
  dz_write_pc(${PROJECT_NAME}-${component} "The ${component} backend of ${PROJECT_NAME}" single modules
              "${PROJECT_NAME} = ${PROJECT_VERSION}")
endforeach()

include(CMakePackageConfigHelpers)
set(DZ_CONFIG_COMPONENTS "${DZ_COMPONENTS}")
configure_package_config_file(cmake/${PROJECT_NAME}Config.cmake.in ${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}Config.cmake
                              INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}ConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}Config.cmake
              ${PROJECT_BINARY_DIR}/package/${PROJECT_NAME}ConfigVersion.cmake ${package_files}
        DESTINATION ${package_dir})
