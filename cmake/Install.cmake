# Install rules: the libraries, the public headers under their one root, and the package files that
# find_package and pkg-config read. The core (every library not under backends/) is one package;
# each component (sdl, and any other backend built) is found on request, with its own dependencies,
# so a host that wants the core alone needs nothing a component needs.

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The folders this install makes, recorded before anything is copied so that `uninstall` removes those
# and no folder that was there before. Every folder a file goes to is listed here, with its parents.
set(dz_install_dirs ${CMAKE_INSTALL_LIBDIR} ${package_dir} ${pkgconfig_dir} ${CMAKE_INSTALL_DOCDIR}
                    ${CMAKE_INSTALL_INCLUDEDIR}/DIZivadoVevadiro)
foreach(header IN LISTS DZ_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  list(APPEND dz_install_dirs ${CMAKE_INSTALL_INCLUDEDIR}/DIZivadoVevadiro/${folder})
endforeach()
if(DZ_BUILD_HOST)
  list(APPEND dz_install_dirs ${CMAKE_INSTALL_BINDIR})
endif()
list(REMOVE_DUPLICATES dz_install_dirs)
set(DZ_INSTALL_FOLDERS ${PROJECT_BINARY_DIR}/install_folders.txt)
install(CODE "set(DZ_INSTALL_DIRS \"${dz_install_dirs}\")
set(DZ_INSTALL_FOLDERS \"${DZ_INSTALL_FOLDERS}\")"
        SCRIPT ${PROJECT_SOURCE_DIR}/cmake/RecordFolders.cmake)
install(DIRECTORY ${DZ_PUBLIC_INCLUDE}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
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

# The pkg-config modules whose headers the public headers reached from `umbrella` include; a host
# compiles against those, so they go in Requires, and the rest in Requires.private.
set(dz_module_includes "cairo=<cairo" "pangocairo=<pango/" "librsvg-2.0=<librsvg/" "sdl2=<SDL"
                       "glib-2.0=<glib" "gio-2.0=<gio/" "atk=<atk/" "atk-bridge-2.0=<atk-bridge" "dbus-1=<dbus/")
function(dz_exposed_modules umbrella out)
  set(headers)
  dz_reached_headers(${umbrella} headers)
  set(text)
  foreach(header IN LISTS headers)
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^#include <")
    list(APPEND text ${lines})
  endforeach()
  set(found)
  foreach(entry IN LISTS dz_module_includes)
    string(REGEX REPLACE "=.*" "" module "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" prefix "${entry}")
    foreach(line IN LISTS text)
      string(FIND "${line}" "#include ${prefix}" at)
      if(at EQUAL 0)
        list(APPEND found ${module})
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes one pkg-config file: NAME.pc with the libraries, in link order, and the modules they need.
# Those the public headers do not include are private to a shared library; static libraries need all
# of them on the host's link line, and pkg-config without --static reads only Requires, so there they
# stay public.
function(dz_write_pc name description libraries_var modules_var requires umbrella)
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
  set(private)
  if(BUILD_SHARED_LIBS)
    dz_exposed_modules(${umbrella} exposed)
    foreach(module IN LISTS required)
      if(NOT module IN_LIST exposed AND NOT module IN_LIST requires)
        list(APPEND private ${module})
      endif()
    endforeach()
    list(REMOVE_ITEM required ${private})
  endif()
  string(JOIN ", " required ${required})
  string(JOIN ", " private ${private})
  file(WRITE ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
       "prefix=${up}\nlibdir=${libdir}\nincludedir=${includedir}\n\n"
       "Name: ${name}\nDescription: ${description}\nVersion: ${PROJECT_VERSION}\n"
       "Requires: ${required}\nRequires.private: ${private}\n"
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
dz_write_pc(${PROJECT_NAME} "The diagnosis survey and the UI platform it runs on" core core_modules ""
            ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/${PROJECT_NAME}.h)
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
              "${PROJECT_NAME} = ${PROJECT_VERSION}" ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/${component}.h)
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

# Removes what the last install put in place (install_manifest.txt) and the folders it made.
if(NOT TARGET uninstall)
  add_custom_target(uninstall
                    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
                            -DFOLDERS=${DZ_INSTALL_FOLDERS} -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
                    COMMENT "Removing the installed files" VERBATIM)
endif()
