add_tovramere_fuzzer(fuzz_markdown_scanner SOURCES fuzz_markdown_scanner.cpp LIBS VaultKit)
target_compile_definitions(fuzz_markdown_scanner PRIVATE TOVRAMERE_BOOKS_JSON="${CMAKE_SOURCE_DIR}/resources/books.json")
