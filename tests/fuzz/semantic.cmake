add_tovramere_fuzzer(fuzz_wordpiece SOURCES fuzz_wordpiece.cpp LIBS semantic)
add_tovramere_fuzzer(fuzz_model_package SOURCES fuzz_model_package.cpp LIBS semantic)
add_tovramere_fuzzer(fuzz_vector_rows SOURCES fuzz_vector_rows.cpp LIBS semantic)
target_compile_definitions(fuzz_model_package PRIVATE SEMANTIC_FIXTURE="${CMAKE_SOURCE_DIR}/tests/fixtures/semantic")
