# Shared build rules. A module is one folder: its .cpp files form a library named after
# the folder; a Screens/ subfolder forms a second library with Qt Widgets. The libraries
# are static, or shared with TESSALY_SHARED_MODULES (the sanitizer pass: every test
# program would otherwise carry its own instrumented copy, some 13 GB in all).
option(TESSALY_SHARED_MODULES "Build the modules as shared libraries" OFF)
if(TESSALY_SHARED_MODULES)
  set(TESSALY_MODULE_KIND SHARED)
else()
  set(TESSALY_MODULE_KIND STATIC)
endif()

set(TESSALY_PCH_CORE <QObject> <QString> <QList> <QHash> <QDateTime> <QUuid> <QJsonObject>
    <QJsonArray> <QJsonDocument> <QByteArray> <optional> <vector> <functional> <memory>)
set(TESSALY_PCH_WIDGETS ${TESSALY_PCH_CORE} <QWidget> <QLabel> <QPushButton> <QVBoxLayout>
    <QHBoxLayout>)

function(_tessaly_target_defaults target)
  if(TESSALY_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# tessaly_module(<name> [SYSTEM] DEPS <targets...> [PRIVATE_DEPS <targets...>] [SCREEN_DEPS <targets...>])
#   DEPS: what the module's headers need (passed on to its users);
#   PRIVATE_DEPS: what only its .cpp files use.
#   System/<Name>  -> library system_<name>, part of tessaly_system
#   Tessaly/<Name> -> library core_<name>, part of tessaly_core;
#                     Screens/ -> library screens_<name>, part of tessaly_screens
function(tessaly_module name)
  cmake_parse_arguments(M "SYSTEM" "" "DEPS;PRIVATE_DEPS;SCREEN_DEPS" ${ARGN})
  string(TOLOWER ${name} lname)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(M_SYSTEM)
    set(target system_${lname})
    set(aggregate tessaly_system)
  else()
    set(target core_${lname})
    set(aggregate tessaly_core)
  endif()
  add_library(${target} ${TESSALY_MODULE_KIND} ${_srcs} ${_hdrs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core QCoro6::Core ${M_DEPS})
  if(M_PRIVATE_DEPS)
    # Shared, they are passed on too: a test program links what the module uses, as
    # it would from the static library.
    if(TESSALY_SHARED_MODULES)
      target_link_libraries(${target} PUBLIC ${M_PRIVATE_DEPS})
    else()
      target_link_libraries(${target} PRIVATE ${M_PRIVATE_DEPS})
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${TESSALY_PCH_CORE})
  _tessaly_target_defaults(${target})
  target_link_libraries(${aggregate} INTERFACE ${target})

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Screens)
    file(GLOB _ssrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Screens/*.cpp)
    file(GLOB _shdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Screens/*.h)
    if(_ssrcs)
      add_library(screens_${lname} ${TESSALY_MODULE_KIND} ${_ssrcs} ${_shdrs})
      target_link_libraries(screens_${lname} PUBLIC ${target} Qt6::Widgets ${M_SCREEN_DEPS})
      target_precompile_headers(screens_${lname} PRIVATE ${TESSALY_PCH_WIDGETS})
      _tessaly_target_defaults(screens_${lname})
      target_link_libraries(tessaly_screens INTERFACE screens_${lname})
    endif()
  endif()
endfunction()

# What every test runs with: network reachability fixed at "online", whatever the machine
# or the tests' network namespace says (NetworkManager on the system bus out of reach,
# GLib's network monitor the plain one that assumes a network).
set(TESSALY_TEST_ENVIRONMENT "GIO_USE_NETWORK_MONITOR=base;DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent")
# In the sanitizer build every finding ends the test with a failure (and so does a leak
# found at exit); each suppression in tests/sanitizers names the library and the reason.
if(TESSALY_SANITIZE)
  set(_supp ${CMAKE_SOURCE_DIR}/tests/sanitizers)
  list(APPEND TESSALY_TEST_ENVIRONMENT
       "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=0:detect_stack_use_after_return=0"
       "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp:print_suppressions=0"
       "UBSAN_OPTIONS=suppressions=${_supp}/ubsan.supp:print_stacktrace=1:halt_on_error=1:print_suppressions=0")
endif()

# tessaly_test(<Folder> DEPS <targets...>): one GoogleTest program per tests/<Folder>.
function(tessaly_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target tests_${name})
  add_executable(${target} ${_srcs} ${_hdrs})
  target_link_libraries(${target} PRIVATE tessaly_testsupport ${T_DEPS})
  target_compile_definitions(${target} PRIVATE
    TESSALY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TESSALY_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  target_precompile_headers(${target} PRIVATE ${TESSALY_PCH_WIDGETS} <gtest/gtest.h>)
  # The test code itself unoptimised: the code under test keeps the build's flags, and the
  # test programs compile about 40% faster than at -O2.
  target_compile_options(${target} PRIVATE -O0)
  _tessaly_target_defaults(${target})
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSALY_SOURCE_DIR=${CMAKE_SOURCE_DIR};${TESSALY_TEST_ENVIRONMENT}"
    TIMEOUT 900)
endfunction()

# A test of a test program's cases FILTER that runs on a real X server (xvfb-run), with
# the file keychain shared with any program the test starts.
function(tessaly_xvfb_test name target filter)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    set(XVFB_RUN xvfb-run)  # installed by scripts/deps; the test fails without it
  endif()
  add_test(NAME ${name}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1200x24" $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TESSALY_KEYCHAIN=file;TESSALY_END_TO_END=1;TESSALY_SOURCE_DIR=${CMAKE_SOURCE_DIR};${TESSALY_TEST_ENVIRONMENT}"
    TIMEOUT 300)
endfunction()

# tessaly_lazy_library(<target> <VAR> <pkg-config prefix> <library name>): the target
# opens the library on first use (System/Foundation/LazyLibrary.h) instead of linking it.
# It gets the library's headers and TS_SONAME_<VAR>, the name to open.
function(tessaly_lazy_library target var prefix library)
  find_library(_lazy_${var} NAMES ${library} HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_lazy_${var}} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
  string(REGEX MATCH "SONAME +([^ \n]+)" _match "${_dump}")
  if(NOT _rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no shared-object name found in ${_lazy_${var}}")
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(${target} PRIVATE ${${prefix}_CFLAGS_OTHER})
  target_compile_definitions(${target} PRIVATE TS_SONAME_${var}="${CMAKE_MATCH_1}")
endfunction()

# tessaly_own_module(<user> <name> SOURCES <files...> DEPS <targets...>): a module of the
# program's own, built in lib/ and opened by <user> on first use from TS_MODULE_DIR, so that
# the libraries only it links load when it is first needed. It links Qt and the given
# libraries only: none of the program's static modules (their state would be doubled).
function(tessaly_own_module user name)
  cmake_parse_arguments(O "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${O_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${O_DEPS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                           CXX_VISIBILITY_PRESET hidden)
  add_dependencies(${user} ${name})
  target_compile_definitions(${user} PRIVATE TS_MODULE_DIR="${CMAKE_BINARY_DIR}/lib")
endfunction()
