# Writes `text` to `path` only when it differs from what is there, so a run of CMake that generates
# the same file rebuilds nothing.
function(dz_write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" written)
    if(written STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()
