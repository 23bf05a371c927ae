# In a build with the address sanitizer, the programs of this tree carry the leak suppressions kept in
# tests/lsan.supp (reports from system libraries we cannot free) as __lsan_default_suppressions, so they
# run clean on their own: no LSAN_OPTIONS, no path for the sanitizer's option string to hold, and no
# table of the suppressions used on standard error.
# They also unload no library: SDL unloads the X11 libraries it opened when it quits, and what their
# globals held then looks leaked to LeakSanitizer, with stacks into code no longer mapped, which no
# suppression can name. dlclose defined in the program takes the place of the C library's.
set(DZ_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address" AND NOT DZ_BUILD_FUZZ)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DZ_LSAN_SUPPRESSIONS})
  file(READ ${DZ_LSAN_SUPPRESSIONS} DZ_LSAN_SUPPRESSIONS_TEXT)
  set(source ${PROJECT_BINARY_DIR}/generated/LeakSuppressions.cpp)
  file(WRITE ${source}.in
       "// Written by cmake/LeakSuppressions.cmake from tests/lsan.supp.\n"
       "extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __lsan_default_suppressions() {\n"
       "  return R\"dz_lsan(@DZ_LSAN_SUPPRESSIONS_TEXT@)dz_lsan\";\n}\n"
       "extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __lsan_default_options() {\n"
       "  return \"print_suppressions=0\";\n}\n"
       "extern \"C\" __attribute__((visibility(\"default\"), used)) int dlclose(void*) { return 0; }\n")
  configure_file(${source}.in ${source} @ONLY)
  add_library(dz_leak_suppressions OBJECT ${source})
endif()

# Gives `target` (a program) the suppressions in a sanitizer build; nothing otherwise.
function(dz_leak_suppressions target)
  if(TARGET dz_leak_suppressions)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:dz_leak_suppressions>)
  endif()
endfunction()
