add_tovramere_fuzzer(fuzz_note_text SOURCES fuzz_note_text.cpp LIBS VaultKit)
target_compile_definitions(fuzz_note_text PRIVATE TOVRAMERE_BOOKS_JSON="${CMAKE_SOURCE_DIR}/resources/books.json")
