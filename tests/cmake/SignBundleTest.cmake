# Runs SignBundle.cmake on made-up bundles, with stand-ins for otool (each binary's links are read from a file
# beside it) and codesign (which notes what it signs, in order):
#   cmake -DSCRIPT=.../SignBundle.cmake -DWORK=folder -P SignBundleTest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(signed_log "${WORK}/signed.log")
file(WRITE "${WORK}/otool" "#!/bin/sh\ncat \"$2.links\"\n")
file(WRITE "${WORK}/codesign" "#!/bin/sh\nfor last; do :; done\necho \"$last\" >> \"${signed_log}\"\n")
file(CHMOD "${WORK}/otool" "${WORK}/codesign" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# A bundle whose executable links QtWidgets and QtCore; QtWidgets links QtGui, which links QtDBus. Its
# command in Helpers/ links QtNetwork and QtCore.
function(make_bundle bundle frameworks)
  set(contents "${bundle}/Contents")
  file(WRITE "${contents}/MacOS/Sandlark" "")
  file(WRITE "${contents}/MacOS/Sandlark.links"
    "${contents}/MacOS/Sandlark:\n\t@rpath/QtWidgets.framework/Versions/A/QtWidgets\n\t@rpath/QtCore.framework/Versions/A/QtCore\n")
  set(links_QtWidgets "@rpath/QtGui.framework/Versions/A/QtGui\n\t@rpath/QtCore.framework/Versions/A/QtCore")
  set(links_QtGui "@rpath/QtDBus.framework/Versions/A/QtDBus\n\t@rpath/QtCore.framework/Versions/A/QtCore")
  set(links_QtDBus "@rpath/QtCore.framework/Versions/A/QtCore")
  set(links_QtCore "/usr/lib/libc++.1.dylib")
  set(links_QtNetwork "@rpath/QtCore.framework/Versions/A/QtCore")
  file(WRITE "${contents}/Helpers/sandlark" "")
  file(WRITE "${contents}/Helpers/sandlark.links"
    "${contents}/Helpers/sandlark:\n\t@rpath/QtNetwork.framework/Versions/A/QtNetwork\n\t@rpath/QtCore.framework/Versions/A/QtCore\n")
  foreach(framework IN LISTS frameworks)
    set(binary "${contents}/Frameworks/${framework}.framework/${framework}")
    file(WRITE "${binary}" "")
    file(WRITE "${binary}.links" "${binary}:\n\t${links_${framework}}\n")
  endforeach()
  set(plugin "${contents}/PlugIns/platforms/libqcocoa.dylib")
  file(WRITE "${plugin}" "")
  file(WRITE "${plugin}.links" "${plugin}:\n\t@rpath/QtGui.framework/Versions/A/QtGui\n")
endfunction()

function(sign bundle result_var output_var)
  file(REMOVE "${signed_log}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DBUNDLE=${bundle} -DIDENTITY=- -DOTOOL=${WORK}/otool
    -DCODESIGN=${WORK}/codesign -P "${SCRIPT}" RESULT_VARIABLE result ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Complete: signed inside out, the bundle last, each piece once.
set(complete "${WORK}/complete/Sandlark.app")
make_bundle("${complete}" "QtCore;QtDBus;QtGui;QtNetwork;QtWidgets")
sign("${complete}" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a complete bundle was refused: ${output}")
endif()
file(STRINGS "${signed_log}" signed)
set(frameworks "${complete}/Contents/Frameworks")
set(expected "${complete}/Contents/PlugIns/platforms/libqcocoa.dylib" "${frameworks}/QtCore.framework"
  "${frameworks}/QtDBus.framework" "${frameworks}/QtGui.framework" "${frameworks}/QtNetwork.framework"
  "${frameworks}/QtWidgets.framework" "${complete}/Contents/Helpers/sandlark" "${complete}")
if(NOT signed STREQUAL expected)
  message(FATAL_ERROR "signed in the wrong order:\n  ${signed}\nexpected:\n  ${expected}")
endif()

# QtDBus left out: only QtGui links it, and the check names it; nothing is signed.
set(partial "${WORK}/partial/Sandlark.app")
make_bundle("${partial}" "QtCore;QtGui;QtNetwork;QtWidgets")
sign("${partial}" result output)
if(result EQUAL 0 OR NOT output MATCHES "QtDBus\\.framework" OR EXISTS "${signed_log}")
  message(FATAL_ERROR "a bundle without QtDBus passed (result ${result}): ${output}")
endif()
if(output MATCHES "QtGui\\.framework")
  message(FATAL_ERROR "a framework that is there was named missing: ${output}")
endif()
# QtNetwork left out: only the command in Helpers/ links it, and the check names it.
set(commandless "${WORK}/commandless/Sandlark.app")
make_bundle("${commandless}" "QtCore;QtDBus;QtGui;QtWidgets")
sign("${commandless}" result output)
if(result EQUAL 0 OR NOT output MATCHES "QtNetwork\\.framework")
  message(FATAL_ERROR "a bundle whose command lacks QtNetwork passed (result ${result}): ${output}")
endif()
message(STATUS "SignBundle: inside-out signing and the Qt check behave")
