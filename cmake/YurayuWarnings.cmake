# Warnings are errors everywhere; floating point stays reproducible (no fused multiply-add contraction).
add_compile_options(
  -Wall -Wextra -Werror -Wpedantic -Wnon-virtual-dtor -Wcast-align
  -Wno-unused-parameter -Wno-missing-field-initializers
  -ffp-contract=off)
# clang spells the local-shadowing warning differently (it is used for the fuzz build).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang also warns of private fields kept for a later use, which gcc does not.
  add_compile_options(-Wshadow-uncaptured-local -Wno-unused-private-field)
else()
  add_compile_options(-Wshadow=local)
endif()

if(YURAYU_SANITIZE)
  string(REPLACE "," ";" _yurayu_sanitizers "${YURAYU_SANITIZE}")
  foreach(_s IN LISTS _yurayu_sanitizers)
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=all)
endif()

# Stats are on unless turned off here; a target may still build a stats-free variant of itself
# by defining STATS=0 on its own (the benchmarks measure the plug-in both ways).
if(NOT YURAYU_STATS)
  add_compile_definitions(STATS=0)
endif()

# Fuzzing: every object is instrumented for libFuzzer's coverage; the fuzz targets alone link its
# driver (Fuzz/CMakeLists.txt).
if(YURAYU_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "YURAYU_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
