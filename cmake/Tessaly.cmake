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
# Precompiled headers: the Qt and standard headers nearly every unit includes, parsed once
# per kind of target (a module, a screen module, a test program) and reused by every target
# of that kind (one .gch each: per target they took some 9 GB a build folder). They must be
# built with the flags of their users: -Winvalid-pch names a header that could not be used.
set(TESSALY_PCH_CORE <QObject> <QString> <QStringList> <QList> <QHash> <QSet> <QDateTime> <QUuid>
    <QJsonObject> <QJsonArray> <QJsonDocument> <QByteArray> <QDir> <QFile> <QFileInfo> <QPointer>
    <QTimer> <QUrl> <QRegularExpression> <QCoreApplication> <QCoro/QCoroTask> <optional>
    <vector> <functional> <memory> <algorithm>)
set(TESSALY_PCH_WIDGETS ${TESSALY_PCH_CORE} <QWidget> <QLabel> <QPushButton> <QVBoxLayout>
    <QHBoxLayout> <QPainter> <QListView> <QLineEdit>)
set(TESSALY_PCH_TESTS ${TESSALY_PCH_WIDGETS} <gtest/gtest.h>)

# What the test code itself compiles with (and so the tests' precompiled header):
# unoptimised, as the code under test keeps the build's flags and the test programs compile
# about 40% faster than at -O2; in the sanitizer build with AddressSanitizer but not the
# undefined-behaviour checks, which add some 70% to its compile time (the code under test
# keeps both).
set(TESSALY_TEST_COMPILE_OPTIONS -O0)
if(TESSALY_SANITIZE)
  list(APPEND TESSALY_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

# The test code is compiled once, in the normal build, into one archive per program
# (tests/code/libtests_<Folder>_code.a). The sanitizer build, given that build's folder in
# TESSALY_TEST_CODE_FROM, links the same archives against its instrumented modules instead of
# compiling the test code again (about a third of its compile time): the code under test
# carries the sanitizers, the test code itself does not.
set(TESSALY_TEST_CODE_FROM "" CACHE PATH "A build folder whose compiled test code to link (empty: compile it here)")

# _tessaly_pch_host(<name> <libraries> <headers>): a library of one empty unit that builds the
# precompiled header <headers> for targets linking <libraries>.
function(_tessaly_pch_host name libraries headers)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/PchHost.cpp)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${libraries})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()
if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  _tessaly_pch_host(tessaly_pch_core "Qt6::Core;QCoro6::Core" "${TESSALY_PCH_CORE}")
  _tessaly_pch_host(tessaly_pch_screens "Qt6::Widgets;QCoro6::Core" "${TESSALY_PCH_WIDGETS}")
  if(NOT TESSALY_TEST_CODE_FROM)
    _tessaly_pch_host(tessaly_pch_tests "GTest::gtest;GTest::gmock;Qt6::Widgets;QCoro6::Core"
                      "${TESSALY_PCH_TESTS}")
    target_compile_options(tessaly_pch_tests PRIVATE ${TESSALY_TEST_COMPILE_OPTIONS})
  endif()
endif()
# _tessaly_use_pch(<target> <host>): <target> uses the header <host> built. AUTOMOC's
# mocs_compilation.cpp of a target whose sources include every moc file they need is empty:
# it is compiled without the header, in some 10 ms instead of the second or so loading the
# header takes (more than a hundred such files a build). Should a header gain a Qt object
# later, the file still builds right, only without the shared header.
function(_tessaly_use_pch target host)
  if(NOT TARGET ${host})
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  get_target_property(_automoc ${target} AUTOMOC)
  if(NOT _automoc)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  set(_needed "")
  set(_included "")
  foreach(_source IN LISTS _sources)
    cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir})
    if(NOT EXISTS ${_source})
      continue()
    endif()
    if(_source MATCHES "\\.h$")
      file(STRINGS ${_source} _objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(_objects)
        cmake_path(GET _source STEM _stem)
        list(APPEND _needed moc_${_stem}.cpp)
      endif()
    else()
      file(STRINGS ${_source} _includes REGEX "^#include \"moc_[^\"]+\"")
      foreach(_include IN LISTS _includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _include "${_include}")
        list(APPEND _included ${_include})
      endforeach()
    endif()
  endforeach()
  foreach(_moc IN LISTS _needed)
    if(NOT _moc IN_LIST _included)
      return()
    endif()
  endforeach()
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${_binary_dir}/${target}_autogen/mocs_compilation.cpp
                              TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# One unity unit per target: on two cores the units that were split parsed the same headers
# and compiled the same templates again; whole, the clean build needs about 7% less CPU time.
set(TESSALY_UNITY_BATCH 0 CACHE STRING "Source files per unity unit (0: one unit per target)")
function(_tessaly_target_defaults target)
  if(TESSALY_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TESSALY_UNITY_BATCH})
  endif()
endfunction()

# The product's own code: a warning is an error where TESSALY_WERROR is on (CI turns it on).
function(_tessaly_product_defaults target)
  _tessaly_target_defaults(${target})
  if(TESSALY_WERROR)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ON)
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
  _tessaly_use_pch(${target} tessaly_pch_core)
  _tessaly_product_defaults(${target})
  target_link_libraries(${aggregate} INTERFACE ${target})

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Screens)
    file(GLOB _ssrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Screens/*.cpp)
    file(GLOB _shdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Screens/*.h)
    if(_ssrcs)
      add_library(screens_${lname} ${TESSALY_MODULE_KIND} ${_ssrcs} ${_shdrs})
      target_link_libraries(screens_${lname} PUBLIC ${target} Qt6::Widgets ${M_SCREEN_DEPS})
      _tessaly_use_pch(screens_${lname} tessaly_pch_screens)
      _tessaly_product_defaults(screens_${lname})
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
# The leak check does not track `__tls_get_addr` (intercept_tls_get_addr=0): this runtime's
# record of the main thread's dynamic TLS can hold a bogus range (seen: 0x2f3a-0x80000403c),
# and walking it crashed the check itself in about one exit in six of the documents tests
# ("Tracer caught signal 11").
if(TESSALY_SANITIZE)
  set(_supp ${CMAKE_SOURCE_DIR}/tests/sanitizers)
  list(APPEND TESSALY_TEST_ENVIRONMENT
       "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=0:detect_stack_use_after_return=0"
       "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
       "UBSAN_OPTIONS=suppressions=${_supp}/ubsan.supp:print_stacktrace=1:halt_on_error=1:print_suppressions=0")
endif()

# tessaly_test(<Folder> DEPS <targets...> [SOURCES <files...>] [DEFINITIONS <defs...>]): one
# GoogleTest program per tests/<Folder>; SOURCES and DEFINITIONS are added to its test code.
function(tessaly_test name)
  cmake_parse_arguments(T "" "" "DEPS;SOURCES;DEFINITIONS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target tests_${name})
  set(code tests_${name}_code)
  if(TESSALY_TEST_CODE_FROM)
    add_library(${code} STATIC IMPORTED)
    set_target_properties(${code} PROPERTIES IMPORTED_LOCATION ${TESSALY_TEST_CODE_FROM}/tests/code/lib${code}.a)
    # Brought up to date in that folder before the programs link (tests/CMakeLists.txt).
    set_property(GLOBAL APPEND PROPERTY TESSALY_SHARED_TEST_CODE ${code})
  else()
    add_library(${code} STATIC ${_srcs} ${_hdrs} ${T_SOURCES})
    set_target_properties(${code} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/code)
    target_link_libraries(${code} PRIVATE tessaly_testsupport ${T_DEPS})
    target_compile_definitions(${code} PRIVATE
      TESSALY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      TESSALY_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
      ${T_DEFINITIONS})
    _tessaly_use_pch(${code} tessaly_pch_tests)
    target_compile_options(${code} PRIVATE ${TESSALY_TEST_COMPILE_OPTIONS})
    _tessaly_target_defaults(${code})
  endif()
  # Whole: the tests register themselves from static constructors nothing else refers to.
  add_executable(${target} ${CMAKE_SOURCE_DIR}/cmake/TestProgram.cpp)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${code}>" tessaly_testsupport ${T_DEPS})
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

# tessaly_link_system_library(<target> <pkg-config prefix>): the target links the library
# pkg_check_modules found under the prefix, its headers taken as the system's.
function(tessaly_link_system_library target prefix)
  target_include_directories(${target} SYSTEM PRIVATE ${${prefix}_INCLUDE_DIRS})
  # -pthread at compile time only defines _REENTRANT, which glibc no longer reads; without it
  # the target keeps the shared precompiled header.
  set(_flags ${${prefix}_CFLAGS_OTHER})
  list(REMOVE_ITEM _flags -pthread)
  target_compile_options(${target} PRIVATE ${_flags})
  target_link_libraries(${target} PRIVATE ${${prefix}_LINK_LIBRARIES})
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
  # -pthread at compile time only defines _REENTRANT, which glibc no longer reads; without it
  # the target keeps the shared precompiled header.
  set(_flags ${${prefix}_CFLAGS_OTHER})
  list(REMOVE_ITEM _flags -pthread)
  target_compile_options(${target} PRIVATE ${_flags})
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

# _tessaly_targets_in(<dir> <var>): the targets defined in <dir> and its subdirectories.
function(_tessaly_targets_in dir var)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    _tessaly_targets_in(${_subdir} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${var} ${_targets} PARENT_SCOPE)
endfunction()

# _tessaly_automoc_targets(<var>): the project's targets that run moc.
function(_tessaly_automoc_targets var)
  _tessaly_targets_in(${CMAKE_SOURCE_DIR} _targets)
  set(_found "")
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "UTILITY" OR _type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(_automoc ${_target} AUTOMOC)
    if(_automoc)
      list(APPEND _found ${_target})
    endif()
  endforeach()
  set(${var} ${_found} PARENT_SCOPE)
endfunction()

# _tessaly_own_shared_libraries(<var> <targets...>): the project's shared libraries that the
# targets link, directly or through each other.
function(_tessaly_own_shared_libraries var)
  set(_found "")
  set(_pending ${ARGN})
  while(_pending)
    list(POP_FRONT _pending _item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    if(NOT TARGET ${_item} OR _item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    get_target_property(_imported ${_item} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_type ${_item} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      list(APPEND _found ${_item})
    endif()
    get_target_property(_links ${_item} INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _pending ${_links})
    endif()
  endwhile()
  set(${var} ${_found} PARENT_SCOPE)
endfunction()

# tessaly_link_module_objects(<program> <targets...>): with shared modules, the program links
# the object files of the project's shared libraries that the targets bring, as the static
# build does, rather than the libraries (which the tests link). Each start of the program
# otherwise loads some 75 libraries and looks up tens of thousands of symbols across them:
# about a tenth of a second of every start of the sanitizer build. With --as-needed the
# libraries, still on its link line for their usage requirements, are not recorded as
# needed, so that no module is loaded beside its copy in the program. The program then
# links what the modules link: a library a module finds with pkg_check_modules must be
# found GLOBAL, so that its imported target is seen here.
function(tessaly_link_module_objects program)
  _tessaly_own_shared_libraries(_libraries ${ARGN})
  foreach(_library IN LISTS _libraries)
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:${_library}>)
    # And what the library alone links (its private dependencies).
    get_target_property(_links ${_library} LINK_LIBRARIES)
    foreach(_link IN LISTS _links)
      if(NOT _link IN_LIST _libraries AND NOT _link MATCHES "^::@")
        target_link_libraries(${program} PRIVATE ${_link})
      endif()
    endforeach()
  endforeach()
  target_link_options(${program} PRIVATE LINKER:--as-needed)
  add_custom_command(TARGET ${program} POST_BUILD
                     COMMAND sh -c "! readelf -d \"$1\" | grep -E 'NEEDED.*lib(core|screens|system)_' >&2" sh
                             $<TARGET_FILE:${program}>
                     COMMENT "Checking that ${program} needs none of the modules' libraries" VERBATIM)
endfunction()

# tessaly_quick_moc(): every target's moc runs through cmake/Moc.in, which leaves the
# compiler's own include folders off moc's command line: moc followed the C++ library's and
# the system's headers that every Qt header includes, about half its time in a clean build,
# and made the same code without them.
function(tessaly_quick_moc)
  get_target_property(_moc Qt6::moc LOCATION)
  if(NOT _moc)
    return()
  endif()
  set(TESSALY_MOC_EXECUTABLE ${_moc})
  set(TESSALY_MOC_IMPLICIT_INCLUDES "")
  foreach(_dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND TESSALY_MOC_IMPLICIT_INCLUDES " \"${_dir}\"")
  endforeach()
  set(_wrapper ${CMAKE_BINARY_DIR}/tessaly-moc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Moc.in ${_wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  _tessaly_automoc_targets(_targets)
  if(_targets)
    set_target_properties(${_targets} PROPERTIES AUTOMOC_EXECUTABLE ${_wrapper})
  endif()
endfunction()

# tessaly_share_moc(): in a build that links the test code of TESSALY_TEST_CODE_FROM, every
# target compiles the moc code that folder made for it instead of running moc again (some
# 30 s of a two-core build): moc reads the headers alone, and none of them depends on the
# build's flags. That folder's moc steps are brought up to date first. A target that folder
# does not have runs its own.
function(tessaly_share_moc)
  _tessaly_automoc_targets(_targets)
  set(_steps "")
  set(_files "")
  foreach(_target IN LISTS _targets)
    get_target_property(_binary_dir ${_target} BINARY_DIR)
    file(RELATIVE_PATH _relative ${CMAKE_BINARY_DIR} ${_binary_dir})
    cmake_path(APPEND TESSALY_TEST_CODE_FROM ${_relative} ${_target}_autogen OUTPUT_VARIABLE _from)
    if(NOT EXISTS ${_from})
      continue()
    endif()
    set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
    target_sources(${_target} PRIVATE ${_from}/mocs_compilation.cpp)
    set_source_files_properties(${_from}/mocs_compilation.cpp TARGET_DIRECTORY ${_target} PROPERTIES GENERATED ON)
    target_include_directories(${_target} PRIVATE ${_from}/include)
    add_dependencies(${_target} tessaly_shared_moc)
    list(APPEND _steps ${_target}_autogen)
    list(APPEND _files ${_from}/mocs_compilation.cpp)
  endforeach()
  add_custom_target(tessaly_shared_moc
                    COMMAND ${CMAKE_COMMAND} --build ${TESSALY_TEST_CODE_FROM} --target ${_steps}
                    BYPRODUCTS ${_files}
                    COMMENT "Moc code in ${TESSALY_TEST_CODE_FROM}" VERBATIM USES_TERMINAL)
endfunction()
