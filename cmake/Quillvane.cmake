# Helpers shared by every folder's CMakeLists.txt.

# qv_module(<name> [HEADLESS] [WIDGETS] DEPS <targets...>)
# Builds every .cpp of the current source folder (but main.cpp, and not its
# subfolders: a gui/ subfolder is a module of its own) into library qv_<name>. HEADLESS modules must not link Qt Widgets; this is checked.
function(qv_module name)
  cmake_parse_arguments(M "HEADLESS" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(_srcs)
    add_library(qv_${name} STATIC ${_srcs} ${_hdrs})
    target_include_directories(qv_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(qv_${name} PUBLIC ${M_DEPS})
  else()
    add_library(qv_${name} INTERFACE ${_hdrs})
    target_include_directories(qv_${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(qv_${name} INTERFACE ${M_DEPS})
  endif()
  if(M_HEADLESS)
    set_property(GLOBAL APPEND PROPERTY QV_HEADLESS_MODULES qv_${name})
  endif()
endfunction()

# qv_test(<file.cpp> [GUI] [NOMAIN] LIBS <targets...> [FIXTURES <fixture names...>]
#         [LABELS <labels...>] [TIMEOUT <seconds>])
# One GoogleTest executable per test file, run as one CTest test. The main()
# makes a QCoreApplication, or a QApplication with GUI; widget tests run on the
# offscreen platform. With NOMAIN the test file has its own main() (for a
# test that needs the program's own application class).
function(qv_test file)
  cmake_parse_arguments(T "GUI;NOMAIN" "TIMEOUT" "LIBS;FIXTURES;LABELS" ${ARGN})
  get_filename_component(_base "${file}" NAME_WE)
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" _prefix "${_rel}")
  set(_name "${_prefix}_${_base}")
  add_executable(${_name} ${file})
  if(T_NOMAIN)
    set(_main "")
  elseif(T_GUI)
    set(_main qv_testmain_gui)
  else()
    set(_main qv_testmain_core)
  endif()
  target_link_libraries(${_name} PRIVATE ${T_LIBS} qv_testsupport ${_main} GTest::gtest GTest::gmock)
  add_test(NAME ${_name} COMMAND ${_name})
  set(_env
    "QT_QPA_PLATFORM=offscreen"
    "QV_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "QV_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}"
    "QV_FIXTURE_DIR=${CMAKE_BINARY_DIR}/fixtures"
    "QV_DATA_DIR_OVERRIDE=${CMAKE_SOURCE_DIR}/resources"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set_tests_properties(${_name} PROPERTIES ENVIRONMENT "${_env}")
  if(T_FIXTURES)
    set_tests_properties(${_name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    # The Secret Service is one store: tests that use it take turns.
    if("keyring" IN_LIST T_FIXTURES)
      set_tests_properties(${_name} PROPERTIES RESOURCE_LOCK keyring)
    endif()
  endif()
  if(T_LABELS)
    set_tests_properties(${_name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${_name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Fails the configure step when a headless module reaches Qt Widgets through
# any of its link dependencies.
function(qv_check_headless)
  get_property(_mods GLOBAL PROPERTY QV_HEADLESS_MODULES)
  foreach(m IN LISTS _mods)
    set(_seen "")
    set(_todo ${m})
    while(_todo)
      list(POP_FRONT _todo t)
      if(t IN_LIST _seen OR NOT TARGET ${t})
        continue()
      endif()
      list(APPEND _seen ${t})
      if(t STREQUAL "Qt6::Widgets" OR t STREQUAL "Qt6::PrintSupport")
        message(FATAL_ERROR "${m} is a headless module but links ${t}")
      endif()
      get_target_property(_type ${t} TYPE)
      get_target_property(_deps ${t} INTERFACE_LINK_LIBRARIES)
      if(_deps)
        list(APPEND _todo ${_deps})
      endif()
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_deps2 ${t} LINK_LIBRARIES)
        if(_deps2)
          list(APPEND _todo ${_deps2})
        endif()
      endif()
    endwhile()
  endforeach()
endfunction()
