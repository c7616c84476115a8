# Native builds that stop at the first memory fault or undefined behaviour: the tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets (clang's
# libFuzzer), which also instrument the code they reach for coverage.
option(QUORVANE_SANITIZE "Build the native tests with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVANE_FUZZ "Build the fuzz targets with libFuzzer (clang only) instead of the tests" OFF)

if(QUORVANE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUORVANE_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

if(QUORVANE_SANITIZE OR QUORVANE_FUZZ)
  set(quorvane_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${quorvane_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${quorvane_sanitizers})
  # GCC's flow analysis misreads ASan's instrumented code as reading unset members (it
  # flags plain struct set-ups in the tests); the normal build keeps this warning an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(QUORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
