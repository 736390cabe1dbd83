# Targets of the project: a library per folder whose sources are the .cpp files
# found there, and a test executable per *_test.cpp file.

# Headers precompiled when QUARN_PCH is on: the standard library, JSON and
# fmt everywhere, Qt's widgets where Qt is used, GoogleTest in the tests.
set(QUARN_PCH_STD <string> <string_view> <vector> <map> <memory> <functional> <algorithm>
  <nlohmann/json.hpp> <fmt/format.h>)
set(QUARN_PCH_QT ${QUARN_PCH_STD} <QApplication> <QWidget> <QDialog> <QLineEdit> <QPushButton>
  <QString>)

# quarn_library(NAME <target> [EXCLUDE <file>...] [DIRS <dir>...] [LIBS <lib>...]
#               [PCH <header>...])
# A library of every .cpp file in the current folder (and DIRS), shared when
# QUARN_SHARED_LIBS is on; PCH names the headers precompiled when QUARN_PCH
# is on.
function(quarn_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;LIBS;EXCLUDE;PCH" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_DIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # Nothing compiled here yet: the folder only adds its dependencies.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_LIBS})
    return()
  endif()
  if(QUARN_SHARED_LIBS)
    add_library(${ARG_NAME} SHARED ${sources})
  else()
    add_library(${ARG_NAME} STATIC ${sources})
  endif()
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
  if(QUARN_PCH AND ARG_PCH)
    target_precompile_headers(${ARG_NAME} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# quarn_forms(<target> <form>...)
# Generates the form classes (ui_<form>.h) of the forms given, each by a build
# step whose output the build tool knows: a changed form rebuilds the files
# that include its class in the same build (the automatic uic step's headers
# are unknown to the build tool until it has run, which left that for a
# second build). The classes are visible to the library's users (tests).
# Forms are named after their last dot (kiv.ui.grid.chart.ui gives
# ui_kiv.ui.grid.chart.h), which Qt's own wrapper would cut at the first.
function(quarn_forms target)
  set(headers)
  foreach(form IN LISTS ARGN)
    get_filename_component(name ${form} NAME_WLE)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/ui_${name}.h)
    add_custom_command(OUTPUT ${header} COMMAND Qt6::uic ${form} -o ${header} DEPENDS ${form} Qt6::uic
      COMMENT "Generating ui_${name}.h" VERBATIM)
    list(APPEND headers ${header})
  endforeach()
  target_sources(${target} PRIVATE ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# quarn_tests_pch(<target> <gui: true or false> <lib>...)
# An object library that only precompiles the tests' headers, with the very
# flags of the tests linked to the same libraries, so that each test program
# of a folder reuses the one header instead of building its own.
function(quarn_tests_pch target gui)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp CONTENT "")
  add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE ${ARGN})
  if(gui)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${QUARN_PCH_QT} <QTest>)
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${QUARN_PCH_STD})
  endif()
endfunction()

# quarn_tests(LIBS <lib>... [GUI] [DIRS <dir>...])
# One executable and one ctest test per *_test.cpp of the current folder (and DIRS).
# A file named *_dc_test.cpp talks to the test domain controller: it carries
# the label "dc", requires the controller fixture and runs inside the
# controller's network namespace. GUI tests run on the offscreen platform
# with a QApplication (tests/support/gui_main.cpp).
function(quarn_tests)
  cmake_parse_arguments(ARG "GUI" "" "LIBS;DIRS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(dir IN LISTS ARG_DIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${globs})
  set(libs ${ARG_LIBS} quarn_testsupport GTest::gtest GTest::gmock)
  if(ARG_GUI)
    list(APPEND libs quarn_guitest quarn_gui_main)
  else()
    list(APPEND libs GTest::gtest_main)
  endif()
  if(QUARN_PCH AND tests)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "quarn_pch_${folder}" pch)
    quarn_tests_pch(${pch} "${ARG_GUI}" ${libs})
  endif()
  foreach(source IN LISTS tests)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${libs})
    if(QUARN_PCH)
      target_precompile_headers(${name} REUSE_FROM ${pch})
    endif()
    set(labels unit)
    set(command $<TARGET_FILE:${name}>)
    if(name MATCHES "_dc_test$")
      set(labels dc)
      set(command ${PROJECT_SOURCE_DIR}/scripts/testdc.sh exec ${command})
    endif()
    if(ARG_GUI)
      list(APPEND labels gui)
    endif()
    add_test(NAME ${name} COMMAND ${command})
    set(environment "QT_QPA_PLATFORM=offscreen;TESTDC_DIR=${QUARN_TESTDC_DIR};QUARN_SHOTS_DIR=${QUARN_SHOTS_DIR};QUARN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(QUARN_SANITIZE)
      list(APPEND environment ${QUARN_SANITIZER_ENVIRONMENT})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}")
    if(name MATCHES "_dc_test$")
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED testdc)
    endif()
  endforeach()
endfunction()
