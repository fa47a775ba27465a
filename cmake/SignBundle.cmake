# Checks and signs an application bundle after macdeployqt has copied Qt into it:
#   cmake -DBUNDLE=path/Name.app -DIDENTITY=identity [-DCODESIGN=codesign] [-DOTOOL=otool] -P SignBundle.cmake
#
# 1. Every Qt framework that the executable, the frameworks and the plug-ins link to must be inside the
#    bundle: macdeployqt leaves out one it cannot find, and the application then fails only where that Qt is
#    not installed (QtGui links QtDBus on macOS, for one).
# 2. The code is signed inside out, each piece on its own: libraries and plug-ins, then frameworks, then the
#    programs in Helpers/, then the bundle. Apple advises against signing with --deep, which seals nested code the way the bundle is sealed.
cmake_minimum_required(VERSION 3.25)
foreach(required BUNDLE IDENTITY)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "SignBundle.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED CODESIGN)
  set(CODESIGN codesign)
endif()
if(NOT DEFINED OTOOL)
  set(OTOOL otool)
endif()

get_filename_component(name "${BUNDLE}" NAME_WE)
set(contents "${BUNDLE}/Contents")
file(GLOB_RECURSE libraries "${contents}/PlugIns/*.dylib" "${contents}/Frameworks/*.dylib")
file(GLOB frameworks LIST_DIRECTORIES true "${contents}/Frameworks/*.framework")

# Programs of their own inside the bundle (the `sandlark` command in Helpers/): the files there without an
# extension.
file(GLOB helpers "${contents}/Helpers/*")
list(FILTER helpers EXCLUDE REGEX "\\.[^/]*$")
set(binaries "${contents}/MacOS/${name}" ${libraries} ${helpers})
foreach(framework IN LISTS frameworks)
  get_filename_component(framework_name "${framework}" NAME_WE)
  list(APPEND binaries "${framework}/${framework_name}")
endforeach()

set(missing "")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND "${OTOOL}" -L "${binary}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "Qt[A-Za-z0-9]+\\.framework" linked "${listing}")
  foreach(framework IN LISTS linked)
    if(NOT IS_DIRECTORY "${contents}/Frameworks/${framework}")
      list(APPEND missing "${framework}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing ", " missing_text)
  message(FATAL_ERROR "${name}.app links Qt frameworks that are not inside it: ${missing_text}. "
    "macdeployqt did not copy them; check that it runs from the Qt the build used.")
endif()

foreach(code IN LISTS libraries frameworks helpers ITEMS "${BUNDLE}")
  execute_process(COMMAND "${CODESIGN}" --force --sign "${IDENTITY}" "${code}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
