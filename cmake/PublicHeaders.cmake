# The public headers as a host sees them, under the one root <DIZivadoVevadiro/...>: the umbrella
# headers of the core and of each component built, and the tree's headers they reach, nothing else.
# In the source tree they include each other by their paths from the project root
# ("platform/ui/UIView.h"); the copies in ${DZ_PUBLIC_INCLUDE}/DIZivadoVevadiro, which hosts of the
# build tree and the install both get, include <DIZivadoVevadiro/platform/ui/UIView.h> instead, so no
# generic path needs to be on a host's include path. The copies are made when CMake runs, and editing
# a public header runs it again.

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

# Writes `source` to `destination` with its includes of tree headers put under the one root; the file
# is only touched when its text changes, so a run of CMake rebuilds nothing that did not change.
function(dz_stage_header source destination)
  file(READ ${source} text)
  string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
  list(REMOVE_DUPLICATES includes)
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${include}")
    if(EXISTS ${PROJECT_SOURCE_DIR}/${header})
      string(REPLACE "${include}" "#include <DIZivadoVevadiro/${header}>" text "${text}")
    endif()
  endforeach()
  dz_write_if_changed(${destination} "${text}")
endfunction()

set(DZ_UMBRELLAS ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/DIZivadoVevadiro.h)
set(DZ_COMPONENTS)
foreach(library IN LISTS DZ_EXPORTED)
  get_target_property(component ${library} DZ_COMPONENT)
  if(component)
    list(APPEND DZ_COMPONENTS ${component})
    if(EXISTS ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/${component}.h)
      list(APPEND DZ_UMBRELLAS ${PROJECT_SOURCE_DIR}/include/DIZivadoVevadiro/${component}.h)
    endif()
  endif()
endforeach()
set(DZ_PUBLIC_HEADERS)
foreach(umbrella IN LISTS DZ_UMBRELLAS)
  dz_reached_headers(${umbrella} DZ_PUBLIC_HEADERS)
endforeach()
# Installed beside them, included by none: the drawing context of custom views, which needs Cairo and
# Pango where the rest needs neither.
foreach(header IN ITEMS platform/ui/CairoDrawing.h)
  if(NOT header IN_LIST DZ_PUBLIC_HEADERS)
    list(APPEND DZ_PUBLIC_HEADERS ${header})
  endif()
  dz_reached_headers(${PROJECT_SOURCE_DIR}/${header} DZ_PUBLIC_HEADERS)
endforeach()

set(staged_root ${DZ_PUBLIC_INCLUDE}/DIZivadoVevadiro)
set(staged)
foreach(umbrella IN LISTS DZ_UMBRELLAS)
  get_filename_component(name ${umbrella} NAME)
  dz_stage_header(${umbrella} ${staged_root}/${name})
  list(APPEND staged ${staged_root}/${name})
endforeach()
foreach(header IN LISTS DZ_PUBLIC_HEADERS)
  dz_stage_header(${PROJECT_SOURCE_DIR}/${header} ${staged_root}/${header})
  list(APPEND staged ${staged_root}/${header})
endforeach()
# A header no longer reached goes, so it can neither be installed nor found by a host.
file(GLOB_RECURSE left_over ${staged_root}/*)
foreach(file IN LISTS left_over)
  if(NOT file IN_LIST staged)
    file(REMOVE ${file})
  endif()
endforeach()

list(TRANSFORM DZ_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DZ_UMBRELLAS} ${sources})
