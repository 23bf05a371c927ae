# In a sanitizer build the programs of this tree carry the suppressions kept in tests/lsan.supp and
# tests/tsan.supp (reports from system libraries we cannot change) as the sanitizers' default-suppression
# hooks, so they run clean on their own: no path in LSAN_OPTIONS or TSAN_OPTIONS, whose option strings
# cannot hold a space, and no table of the suppressions used on standard error.
# Under the address sanitizer they also unload no library: SDL unloads the X11 libraries it opened when
# it quits, and what their globals held then looks leaked to LeakSanitizer, with stacks into code no
# longer mapped, which no suppression can name. dlclose defined in the program takes the C library's
# place.
set(dz_hooks)
set(dz_kept)
macro(dz_suppressions_hook file hook)
  list(APPEND dz_kept ${PROJECT_SOURCE_DIR}/tests/${file})
  file(READ ${PROJECT_SOURCE_DIR}/tests/${file} dz_text)
  string(APPEND dz_hooks "extern \"C\" DZ_HOOK const char* ${hook}() {\n"
                         "  return R\"dz_supp(${dz_text})dz_supp\";\n}\n")
endmacro()
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address" AND NOT DZ_BUILD_FUZZ)
  dz_suppressions_hook(lsan.supp __lsan_default_suppressions)
  string(APPEND dz_hooks "extern \"C\" DZ_HOOK const char* __lsan_default_options() {\n"
                         "  return \"print_suppressions=0\";\n}\n"
                         "extern \"C\" DZ_HOOK int dlclose(void*) { return 0; }\n")
endif()
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
  dz_suppressions_hook(tsan.supp __tsan_default_suppressions)
endif()
if(dz_hooks)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dz_kept})
  set(dz_source ${PROJECT_BINARY_DIR}/generated/SanitizerSuppressions.cpp)
  # One string throughout: the hooks' semicolons must not become a CMake list's.
  set(dz_text "// Written by cmake/SanitizerSuppressions.cmake from tests/*.supp.\n")
  string(APPEND dz_text "#define DZ_HOOK __attribute__((visibility(\"default\"), used))\n" "${dz_hooks}")
  dz_write_if_changed(${dz_source} "${dz_text}")
  add_library(dz_sanitizer_suppressions OBJECT ${dz_source})
endif()

# Gives `target` (a program) the suppressions in a sanitizer build; nothing otherwise.
function(dz_sanitizer_suppressions target)
  if(TARGET dz_sanitizer_suppressions)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:dz_sanitizer_suppressions>)
  endif()
endfunction()
