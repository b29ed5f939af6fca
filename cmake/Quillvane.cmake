# Helpers shared by every folder's CMakeLists.txt.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25) # the layer check below runs as a script
endif()

# qv_module(<name> [HEADLESS] [WIDGETS] DEPS <targets...>)
# Builds every .cpp of the current source folder (but main.cpp, and not its
# subfolders: a gui/ subfolder is a module of its own) into library qv_<name>. HEADLESS modules must not link Qt Widgets; this is checked.
function(qv_module name)
  cmake_parse_arguments(M "HEADLESS" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(_srcs)
    # Shared in the test build: each of its many test programs then links
    # only its own code, not every static library again.
    if(QV_SHARED_LIBS)
      add_library(qv_${name} SHARED ${_srcs} ${_hdrs})
      # Installed beside the program, which finds them through its RPATH.
      install(TARGETS qv_${name} LIBRARY DESTINATION lib/quillvane)
    else()
      add_library(qv_${name} STATIC ${_srcs} ${_hdrs})
    endif()
    target_include_directories(qv_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(qv_${name} PUBLIC ${M_DEPS})
  else()
    add_library(qv_${name} INTERFACE ${_hdrs})
    target_include_directories(qv_${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(qv_${name} INTERFACE ${M_DEPS})
  endif()
  if(_srcs AND QV_PCH)
    _qv_skip_pch_for_glib(${_srcs})
    if(M_HEADLESS)
      target_precompile_headers(qv_${name} REUSE_FROM qv_pch_core)
    else()
      target_precompile_headers(qv_${name} REUSE_FROM qv_pch_widgets)
    endif()
  endif()
  if(M_HEADLESS)
    set_property(GLOBAL APPEND PROPERTY QV_HEADLESS_MODULES qv_${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_MODULES qv_${name})
endfunction()

# GLib's headers (through GMime) use "signals" as a name, which Qt's headers,
# included first by the precompiled set, define as a keyword: files that
# include them are compiled without the set.
function(_qv_skip_pch_for_glib)
  foreach(src IN LISTS ARGN)
    file(STRINGS "${src}" _glib REGEX "#include <(gmime|glib|gio)" LIMIT_COUNT 1)
    if(_glib)
      set_source_files_properties("${src}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# qv_precompiled_headers()
# The Qt, standard and test headers nearly every file includes are parsed once
# per build instead of once per file: three small targets compile them (one
# set for the headless libraries, one for the window libraries, one for the
# tests) and every library and test reuses its set. A set is valid only for
# files compiled with the same Qt module definitions, so every test program
# links the same Qt modules (those the test set's headers look for).
function(qv_precompiled_headers)
  if(NOT QV_PCH)
    return()
  endif()
  set(_dir "${CMAKE_SOURCE_DIR}/cmake/pch")
  add_library(qv_pch_core STATIC "${_dir}/pch_core.cpp")
  target_link_libraries(qv_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(qv_pch_core PRIVATE "${_dir}/pch_core.h")
  add_library(qv_pch_widgets STATIC "${_dir}/pch_widgets.cpp")
  target_link_libraries(qv_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(qv_pch_widgets PRIVATE "${_dir}/pch_widgets.h")
  if(QV_BUILD_TESTS)
    add_library(qv_pch_test STATIC "${_dir}/pch_test.cpp")
    target_link_libraries(qv_pch_test PRIVATE ${QV_TEST_QT_MODULES} GTest::gtest GTest::gmock)
    target_precompile_headers(qv_pch_test PRIVATE "${_dir}/pch_test.h")
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # A file names its set only as "-include <header>": clang then loads
    # <header>.pch, and the compiler cache, which sees the path, hashes it
    # relative to the clone.
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER> PARENT_SCOPE)
    # clang writes its headers' modification times into a set, which the
    # compiler cache would take for a change; and it writes the clone's
    # folder, so the cache is given a checksum of the set's making instead
    # (cmake/precompile.sh).
    foreach(_set qv_pch_core qv_pch_widgets qv_pch_test)
      if(TARGET ${_set})
        target_compile_options(${_set} PRIVATE -Xclang -fno-pch-timestamp)
        if(CMAKE_CXX_COMPILER_LAUNCHER)
          set_target_properties(${_set} PROPERTIES CXX_COMPILER_LAUNCHER
            "${CMAKE_SOURCE_DIR}/cmake/precompile.sh;${CMAKE_SOURCE_DIR};${CMAKE_CXX_COMPILER_LAUNCHER}")
        endif()
      endif()
    endforeach()
  endif()
endfunction()

# qv_test_environment(<out> [FULL_UNWIND])
# The environment every test runs in. GLib's slice allocator hands out
# memory through malloc, so an object our code leaks through GLib, GObject or
# GMime is a leak of its own to LeakSanitizer, and the suppressions in
# tests/lsan.supp hide only one-time set-up inside the system libraries.
# GLib, GMime and libsecret keep no frame pointers, so the quick unwinder
# stops inside them: such a leak is still reported (no suppression names a
# library), but only FULL_UNWIND gives the stack down to the code that made
# the object, which the keyring tests need to tell libsecret's one-time
# set-up from a leak. It costs time on every allocation.
function(qv_test_environment out)
  cmake_parse_arguments(E "FULL_UNWIND" "" "" ${ARGN})
  set(_lsan "suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(E_FULL_UNWIND)
    string(APPEND _lsan ":fast_unwind_on_malloc=0")
  endif()
  set(${out}
    "QT_QPA_PLATFORM=offscreen"
    "QV_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "QV_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}"
    "QV_FIXTURE_DIR=${CMAKE_BINARY_DIR}/fixtures"
    "QV_DATA_DIR_OVERRIDE=${CMAKE_SOURCE_DIR}/resources"
    "G_SLICE=always-malloc"
    "LSAN_OPTIONS=${_lsan}"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    PARENT_SCOPE)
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
  # moc runs only over a test that declares a QObject class of its own.
  file(STRINGS "${file}" _moc REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
  if(NOT _moc)
    set_target_properties(${_name} PROPERTIES AUTOMOC OFF)
  endif()
  if(QV_PCH)
    target_precompile_headers(${_name} REUSE_FROM qv_pch_test)
    _qv_skip_pch_for_glib("${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endif()
  if(T_NOMAIN)
    set(_main "")
  elseif(T_GUI)
    set(_main qv_testmain_gui)
  else()
    set(_main qv_testmain_core)
  endif()
  target_link_libraries(${_name} PRIVATE ${T_LIBS} qv_testsupport ${_main} ${QV_TEST_QT_MODULES} GTest::gtest GTest::gmock)
  add_test(NAME ${_name} COMMAND ${_name})
  set(_unwind "")
  # Keyring tests drive libsecret, GLib and GIO.
  if("keyring" IN_LIST T_FIXTURES)
    set(_unwind FULL_UNWIND)
  endif()
  qv_test_environment(_env ${_unwind})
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

# Lists in <out> every include in src/ that reaches a folder above the
# including one. <folders> is the layering, lowest first, one layer per
# folder: the feature folders too are ordered among themselves, so a cycle
# among them (lists includes mailbox, which includes lists) always has one
# include that reaches up, and fails. Only includes naming a file of a folder
# in <folders> count.
function(_qv_layer_violations src folders out)
  set(_rank 0)
  foreach(f IN LISTS folders)
    math(EXPR _rank "${_rank} + 1")
    string(MAKE_C_IDENTIFIER "${f}" _id)
    set(_rank_${_id} ${_rank})
  endforeach()
  set(_found "")
  foreach(f IN LISTS folders)
    string(MAKE_C_IDENTIFIER "${f}" _id)
    set(_own ${_rank_${_id}})
    file(GLOB _files "${src}/${f}/*.h" "${src}/${f}/*.cpp")
    foreach(file IN LISTS _files)
      file(STRINGS "${file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
      foreach(line IN LISTS _lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _inc "${line}")
        if(NOT EXISTS "${src}/${_inc}")
          continue()
        endif()
        get_filename_component(_dir "${_inc}" DIRECTORY)
        string(MAKE_C_IDENTIFIER "${_dir}" _dir_id)
        if(_dir STREQUAL "" OR NOT DEFINED _rank_${_dir_id})
          continue()
        endif()
        if(_rank_${_dir_id} GREATER _own)
          file(RELATIVE_PATH _rel "${src}" "${file}")
          list(APPEND _found "src/${_rel} includes ${_inc}, but ${_dir} is above ${f}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

function(_qv_require_layers src folders)
  _qv_layer_violations("${src}" "${folders}" _found)
  if(_found)
    list(JOIN _found "\n  " _text)
    message(FATAL_ERROR "A folder includes one above it:\n  ${_text}")
  endif()
endfunction()

# Fails when a folder of src/ includes a folder above it (QV_FOLDERS gives
# the order). Checked now, and again by target qv_check_layers whenever a
# source file changes; every module waits for that target, so a build of any
# one test runs the check too.
function(qv_check_layers)
  _qv_require_layers("${CMAKE_SOURCE_DIR}/src" "${QV_FOLDERS}")
  set(_files "")
  foreach(f IN LISTS QV_FOLDERS)
    file(GLOB _f CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${f}/*.h" "${CMAKE_SOURCE_DIR}/src/${f}/*.cpp")
    list(APPEND _files ${_f})
  endforeach()
  # A list would split into several arguments on the command line.
  string(REPLACE ";" "|" _folders "${QV_FOLDERS}")
  set(_stamp "${CMAKE_BINARY_DIR}/qv_check_layers.stamp")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DQV_LAYERS_SRC=${CMAKE_SOURCE_DIR}/src" "-DQV_LAYERS_FOLDERS=${_folders}" -P "${QV_CMAKE_HELPERS}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${_stamp}"
    DEPENDS ${_files} "${QV_CMAKE_HELPERS}"
    COMMENT "Checking that no folder includes one above it"
    VERBATIM)
  add_custom_target(qv_check_layers ALL DEPENDS "${_stamp}")
  get_property(_mods GLOBAL PROPERTY QV_MODULES)
  foreach(m IN LISTS _mods)
    add_dependencies(${m} qv_check_layers)
  endforeach()
endfunction()

set(QV_CMAKE_HELPERS "${CMAKE_CURRENT_LIST_FILE}")

# Run as a script (cmake -P), this file does the build-time layer check.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED QV_LAYERS_SRC)
  string(REPLACE "|" ";" _folders "${QV_LAYERS_FOLDERS}")
  _qv_require_layers("${QV_LAYERS_SRC}" "${_folders}")
endif()
