# Shared settings for Sandlark's own targets.

include(CheckLinkerFlag)
# Programs start faster with their relative relocations packed (DT_RELR: a few words instead of thousands of
# entries for the loader to apply), the linker's own optimisation of the output, and only the libraries they
# use named. Where the linker has no such options (ld64 on macOS), none.
set(sandlark_program_link_options "")
foreach(option -Wl,-O1 -Wl,--as-needed -Wl,-z,pack-relative-relocs)
  string(MAKE_C_IDENTIFIER "SANDLARK_LINKER_HAS${option}" known)
  check_linker_flag(CXX "${option}" ${known})
  if(${known})
    list(APPEND sandlark_program_link_options "${option}")
  endif()
endforeach()

function(sandlark_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${sandlark_program_link_options})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports copies of a disengaged std::optional<QString> as "maybe uninitialized" at -O2:
    # a known false positive of that analysis, not of our code.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(SANDLARK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(SANDLARK_SANITIZE)
    # float-cast-overflow is not part of "undefined": a double too large for an int is undefined too.
    set(checks address,undefined,float-cast-overflow)
    target_compile_options(${target} PRIVATE -fsanitize=${checks} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${checks})
  endif()
endfunction()

# Collects the sources below DIR (recursively) so that adding a file needs no CMake edit.
function(sandlark_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Leaves out the sources below the named subfolders of DIR.
function(sandlark_exclude_folders sources_var dir)
  set(kept "")
  foreach(source IN LISTS ${sources_var})
    set(inside FALSE)
    foreach(folder IN LISTS ARGN)
      string(FIND "${source}" "${dir}/${folder}/" position)
      if(position EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# A static library made of every source in the calling folder, except the EXCLUDE subfolders
# (modules of their own, or sources of another platform).
function(sandlark_module target)
  cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
  sandlark_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  sandlark_exclude_folders(sources "${CMAKE_CURRENT_SOURCE_DIR}" ${ARG_EXCLUDE})
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
    # Our headers need C++20, also in a project that includes this one with add_subdirectory.
    target_compile_features(${target} PUBLIC cxx_std_20)
    sandlark_target_options(${target})
  else()
    # Headers only so far.
    add_library(${target} INTERFACE ${sources})
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
    target_compile_features(${target} INTERFACE cxx_std_20)
  endif()
endfunction()
