# The build's layer check, run on small source trees of its own: an include
# of a folder listed before the including one passes; one of a folder listed
# after it fails, among the feature folders too, so a cycle between two
# feature folders never passes.
#   cmake -DQV_CMAKE_HELPERS=<cmake/Quillvane.cmake> -DWORK=<scratch folder> -P test_layers.cmake

set(_folders "model|compose|lists|mailbox")
set(_cases
  "lists/ListEditor.h:compose/Sheet.h:passes"
  "mailbox/Viewer.h:lists/ListEditor.h:passes"
  "compose/Sheet.h:lists/ListEditor.h:fails"
  "lists/ListEditor.h:mailbox/Viewer.h:fails"
  "compose/Sheet.h:model/List.h:passes"
  "model/List.h:compose/Sheet.h:fails")
set(_n 0)
foreach(c IN LISTS _cases)
  string(REPLACE ":" ";" c "${c}")
  list(GET c 0 _file)
  list(GET c 1 _included)
  list(GET c 2 _expected)
  math(EXPR _n "${_n} + 1")
  set(_src "${WORK}/case${_n}/src")
  file(REMOVE_RECURSE "${WORK}/case${_n}")
  file(WRITE "${_src}/${_included}" "#pragma once\n")
  file(WRITE "${_src}/${_file}" "#pragma once\n#include \"${_included}\"\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DQV_LAYERS_SRC=${_src}" "-DQV_LAYERS_FOLDERS=${_folders}" -P "${QV_CMAKE_HELPERS}"
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(_rc EQUAL 0)
    set(_got passes)
  else()
    set(_got fails)
    if(NOT _err MATCHES "src/${_file} includes ${_included}")
      message(FATAL_ERROR "${_file} including ${_included}: the failure does not name the include:\n${_err}")
    endif()
  endif()
  if(NOT _got STREQUAL _expected)
    message(FATAL_ERROR "${_file} including ${_included} ${_got}, expected it to ${_expected}")
  endif()
endforeach()
message(STATUS "${_n} passed, 0 failed")
