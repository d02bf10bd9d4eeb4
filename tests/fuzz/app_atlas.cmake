# The atlas's outside inputs: the input parsing is compiled in directly, the viewport comes from the
# view library.
add_tovramere_fuzzer(fuzz_atlas_inputs
  SOURCES fuzz_atlas_inputs.cpp ${CMAKE_SOURCE_DIR}/src/app/atlas/AtlasInputs.cpp
  LIBS corpus DodozadAre)
target_include_directories(fuzz_atlas_inputs PRIVATE ${CMAKE_SOURCE_DIR}/src)
