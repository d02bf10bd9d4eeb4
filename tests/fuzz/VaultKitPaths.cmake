add_tovramere_fuzzer(fuzz_vault_paths SOURCES fuzz_vault_paths.cpp LIBS VaultKit)
target_compile_definitions(fuzz_vault_paths PRIVATE TOVRAMERE_RESOURCES="${CMAKE_SOURCE_DIR}/resources")
