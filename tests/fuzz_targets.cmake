# Shared by the fuzz projects: the sanitizers, and one program per
# *_fuzz.cpp of the calling folder linked with the given fuzzed library.
# scripts/fuzz.sh runs each from the seeds in corpus/<name without _fuzz>,
# with <name without _fuzz>.dict when present.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/QuarnSanitizers.cmake)
set(sanitizers ${QUARN_SANITIZERS})

function(quarn_fuzz_targets library)
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(source IN LISTS targets)
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${library})
    target_link_options(${target} PRIVATE ${sanitizers} -fsanitize=fuzzer)
  endforeach()
endfunction()
