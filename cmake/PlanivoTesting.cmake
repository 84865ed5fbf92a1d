# A release other than this build's: the tests make modules of it that the host must refuse.
if(PLANIVO_HOST_RELEASE EQUAL 21)
  set(PLANIVO_FOREIGN_RELEASE 25)
else()
  set(PLANIVO_FOREIGN_RELEASE 21)
endif()

# planivo_add_gtest(NAME <exe> SOURCES <files...> [LIBS <targets...>])
# One GoogleTest executable per folder of tests; every TEST becomes a CTest case.
function(planivo_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    PLANIVO_SOURCE_DIR="${PLANIVO_SOURCE_DIR}"
    PLANIVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PLANIVO_MODULE_FILE="${PLANIVO_MODULE_NAME}${CMAKE_SHARED_MODULE_SUFFIX}"
    PLANIVO_FOREIGN_RELEASE=${PLANIVO_FOREIGN_RELEASE})
  # Discovery runs the tests; a machine that cannot run 32-bit programs only builds them.
  if(PLANIVO_ARCH STREQUAL "X86" AND NOT PLANIVO_X86_RUNS)
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300)
endfunction()
