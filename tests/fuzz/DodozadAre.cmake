# The atlas's outside inputs, parsed by the view library as the map does.
add_tovramere_fuzzer(fuzz_atlas_inputs SOURCES fuzz_atlas_inputs.cpp LIBS DodozadAre)
