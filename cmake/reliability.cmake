# Sanitizer and fuzzing builds. Both change how every target is compiled, so
# this is included before the modules are added.
#   -DHARDPOINT_SANITIZE=ON  AddressSanitizer + UndefinedBehaviorSanitizer, any
#                            finding aborts the process (and so fails its test)
#   -DHARDPOINT_FUZZ=ON      libFuzzer targets in fuzz/ (clang only); implies
#                            coverage instrumentation of every module
#   -DHARDPOINT_HOSTS=OFF    leave out the Qt and Windows hosts, whose toolkit
#                            libraries are not built with the sanitizers

option(HARDPOINT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HARDPOINT_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(HARDPOINT_HOSTS "Build the Qt and Windows hosts" ON)

if(HARDPOINT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HARDPOINT_FUZZ needs clang (libFuzzer): set CMAKE_CXX_COMPILER=clang++")
  endif()
  set(HARDPOINT_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(HARDPOINT_SANITIZE)
  set(HARDPOINT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                                -fno-omit-frame-pointer)
  add_compile_options(${HARDPOINT_SANITIZER_FLAGS})
  add_link_options(${HARDPOINT_SANITIZER_FLAGS})
endif()
