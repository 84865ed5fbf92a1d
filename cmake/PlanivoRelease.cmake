# One build of the tree stands in for one host release on one architecture: the platform is that
# release's SDK, and the module carries the release and the architecture in its file name, as
# the deliverables are named (Planivo25X64, Planivo21X86...). Included before project(), so that
# a 32-bit build can bring its toolchain.
set(PLANIVO_HOST_RELEASE 25 CACHE STRING "Host release to build for, 19 to 25")
set_property(CACHE PLANIVO_HOST_RELEASE PROPERTY STRINGS 19 20 21 22 23 24 25)
set(PLANIVO_ARCH X64 CACHE STRING "Architecture to build for: X64, or X86 (releases 19 to 23)")
set_property(CACHE PLANIVO_ARCH PROPERTY STRINGS X64 X86)

if(NOT PLANIVO_HOST_RELEASE MATCHES "^(19|20|21|22|23|24|25)$")
  message(FATAL_ERROR
    "PLANIVO_HOST_RELEASE is \"${PLANIVO_HOST_RELEASE}\": the host releases are 19 to 25.")
endif()
if(NOT PLANIVO_ARCH MATCHES "^(X64|X86)$")
  message(FATAL_ERROR "PLANIVO_ARCH is \"${PLANIVO_ARCH}\": the architectures are X64 and X86.")
endif()
if(PLANIVO_ARCH STREQUAL "X86" AND PLANIVO_HOST_RELEASE GREATER 23)
  message(FATAL_ERROR
    "Release ${PLANIVO_HOST_RELEASE} has no 32-bit build: X86 modules exist for releases 19 to 23.")
endif()
if(PLANIVO_ARCH STREQUAL "X86" AND NOT CMAKE_TOOLCHAIN_FILE)
  set(CMAKE_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/x86-multilib.cmake)
endif()

set(PLANIVO_MODULE_NAME Planivo${PLANIVO_HOST_RELEASE}${PLANIVO_ARCH})

# After project(): a build folder made for one word size cannot turn into the other.
function(planivo_check_architecture)
  if(PLANIVO_ARCH STREQUAL "X86")
    set(expected 4)
  else()
    set(expected 8)
  endif()
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL expected)
    message(FATAL_ERROR
      "This build folder compiles ${CMAKE_SIZEOF_VOID_P}-byte pointers, but PLANIVO_ARCH is "
      "${PLANIVO_ARCH}: configure a fresh build folder for the other architecture.")
  endif()
endfunction()

# planivo_add_module(<target> [OUTPUT_NAME <name>] SOURCES <files...>)
# A module the host loads: linked against this release's platform, carrying its release note and
# answering its runtime interface version.
function(planivo_add_module target)
  cmake_parse_arguments(M "" "OUTPUT_NAME" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${M_SOURCES})
  if(M_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${M_OUTPUT_NAME})
  else()
    set_target_properties(${target} PROPERTIES PREFIX "lib")
  endif()
  target_link_libraries(${target} PRIVATE planivo_release_note planivo_api_version planivo_platform)
endfunction()
