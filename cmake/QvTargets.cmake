# qv_library(name [DEPS ...] [EXCLUDE regex]): one static library per subsystem
# folder, built from every .cpp below the calling folder.
function(qv_library name)
  cmake_parse_arguments(Q "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(Q_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${Q_EXCLUDE}")
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${Q_DEPS})
    qv_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${Q_DEPS})
  endif()
endfunction()

# qv_tests(name [DEPS ...] [LABELS ...] [PROPERTIES ...]): one GoogleTest
# executable from every .cpp below the calling folder, registered with CTest,
# each test with the given test properties. Every test gets a time-out
# (QV_TEST_TIMEOUT seconds), so a hang fails that test instead of running until
# CI's limit.
set(QV_TEST_TIMEOUT 120 CACHE STRING "Seconds one test may run before it counts as hung")
function(qv_tests name)
  cmake_parse_arguments(Q "" "" "DEPS;LABELS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} qv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  qv_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${Q_LABELS}" TIMEOUT ${QV_TEST_TIMEOUT}
                       ${Q_PROPERTIES})
endfunction()
