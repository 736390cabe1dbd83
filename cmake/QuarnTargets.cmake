# Targets of the project: a library per folder whose sources are the .cpp files
# found there, and a test executable per *_test.cpp file.

# quarn_library(NAME <target> [EXCLUDE <file>...] [DIRS <dir>...] [LIBS <lib>...])
# A static library of every .cpp file in the current folder (and DIRS).
function(quarn_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;LIBS;EXCLUDE" ${ARGN})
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
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  if(CMAKE_AUTOUIC)
    # Generated form classes (ui_*.h) are visible to the library's users (tests).
    target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_autogen/include)
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
endfunction()

# quarn_tests(LIBS <lib>... [GUI])
# One executable and one ctest test per *_test.cpp of the current folder.
# A file named *_dc_test.cpp talks to the test domain controller: it carries
# the label "dc", requires the controller fixture and runs inside the
# controller's network namespace. GUI tests run on the offscreen platform
# with a QApplication (tests/support/gui_main.cpp).
function(quarn_tests)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source IN LISTS tests)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quarn_testsupport GTest::gtest GTest::gmock)
    if(ARG_GUI)
      target_link_libraries(${name} PRIVATE quarn_guitest quarn_gui_main)
    else()
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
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
    set_tests_properties(${name} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESTDC_DIR=${QUARN_TESTDC_DIR};QUARN_SHOTS_DIR=${QUARN_SHOTS_DIR}")
    if(name MATCHES "_dc_test$")
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED testdc)
    endif()
  endforeach()
endfunction()
