# Re-runs moc for a target whenever its globbed file list changes: otherwise a header added
# after the first build is never scanned and its signals stay undefined at link time.
function(vantorel_autogen_on_file_list name)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.txt)
  string(JOIN "\n" _content ${ARGN})
  set(_old "")
  if(EXISTS ${_list})
    file(READ ${_list} _old)
  endif()
  if(NOT _old STREQUAL _content)
    file(WRITE ${_list} "${_content}")
    # Removing moc's stamp makes the build run it again over the new list.
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

# Each src/ folder is one static library made of every source in it (and in its linux/ folder),
# so that adding a type means adding its two files.
function(vantorel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/linux/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/linux/*.h)
  file(GLOB _resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_sources} ${_resources})
  vantorel_autogen_on_file_list(${name} ${_sources})
  target_compile_options(${name} PRIVATE ${VANTOREL_STRICT_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest program per tests/ folder, made of every test source in it.
# The sources in the folder's pictures/ folder make a second program, <folder>_pictures, with the
# folder's helpers that are not tests: it draws windows for people to look at and checks nothing
# about them, so ctest never runs it; it is built with the rest, and the `screenshots` target runs it.
function(vantorel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _sources)
    return()
  endif()
  file(GLOB _pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.h)
  if(_pictures)
    string(REGEX REPLACE "_tests$" "_pictures" _program ${name})
    set(_helpers ${_sources})
    list(FILTER _helpers EXCLUDE REGEX "Test\\.cpp$")
    add_executable(${_program} ${_pictures} ${_helpers})
    vantorel_autogen_on_file_list(${_program} ${_pictures} ${_helpers})
    target_include_directories(${_program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${_program} PRIVATE ${ARG_DEPS} vantorel_test_support Qt6::Core Qt6::Test GTest::gtest)
    set_property(GLOBAL APPEND PROPERTY VANTOREL_PICTURE_PROGRAMS ${_program})
  endif()
  add_executable(${name} ${_sources})
  vantorel_autogen_on_file_list(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vantorel_test_support Qt6::Core Qt6::Test GTest::gtest GTest::gmock)
  # One environment entry only: a list in a property value is split into further properties
  # here, so the locale comes from the test command (scripts/run-tests). A hung test ends after
  # ten minutes.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
               TIMEOUT 600)
endfunction()
