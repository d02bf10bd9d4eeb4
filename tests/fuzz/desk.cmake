add_tovramere_fuzzer(fuzz_quick_open SOURCES fuzz_quick_open.cpp LIBS desk)
target_compile_definitions(fuzz_quick_open PRIVATE RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
