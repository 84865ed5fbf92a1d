# 32-bit (X86) builds on a 64-bit Debian machine: Debian's multilib compiler and the i386
# libraries of every dependency, which `bash scripts/setup x86` installs.
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Without them the compiler check of project() fails with a message that does not say why, so
# they are tried here once: a 32-bit program that links the libraries the tree needs.
get_property(planivo_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT planivo_in_try_compile AND NOT PLANIVO_X86_TOOLCHAIN_WORKS)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/planivo-x86-probe)
  file(WRITE ${probe}.cpp "#include <boost/version.hpp>\n#include <cairo.h>\nint main() { return 0; }\n")
  execute_process(
    COMMAND c++ -m32 -I/usr/include/cairo ${probe}.cpp -o ${probe}
      -lboost_thread -lboost_serialization -lboost_filesystem -lboost_locale -lcairo -lfreetype
      -lgtest
    RESULT_VARIABLE probe_failed
    ERROR_VARIABLE probe_error)
  if(probe_failed)
    string(REGEX MATCH "[^\n]*(error|cannot find|No such)[^\n]*" probe_reason "${probe_error}")
    message(FATAL_ERROR
      "A 32-bit (X86) build needs Debian's multilib compiler (g++-multilib) and the i386 "
      "libraries of Boost, cairo, FreeType and GoogleTest, and this machine cannot build with them: "
      "${probe_reason}\n`bash scripts/setup x86` adds the i386 architecture and installs them.")
  endif()
  set(PLANIVO_X86_TOOLCHAIN_WORKS TRUE CACHE INTERNAL "")
  # Building is one thing, running another: a kernel without 32-bit emulation builds the
  # deliverables but runs neither the host nor the tests.
  execute_process(COMMAND ${probe} RESULT_VARIABLE probe_run_failed OUTPUT_QUIET ERROR_QUIET)
  if(probe_run_failed)
    set(PLANIVO_X86_RUNS FALSE CACHE INTERNAL "")
    message(STATUS "This machine cannot run 32-bit programs: the X86 build "
      "makes the module, the platform and the host, and its tests are built but not run.")
  else()
    set(PLANIVO_X86_RUNS TRUE CACHE INTERNAL "")
  endif()
endif()
