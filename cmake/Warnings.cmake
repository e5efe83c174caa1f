# Our code builds clean with these; a warning in our code is a bug.
function(ovl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(OVL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A folder library: static, with our warnings, headers reached as "folder/file.h".
function(ovl_library name)
  add_library(${name} STATIC ${ARGN})
  ovl_warnings(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
