# The application folder is not part of fuzz builds: the catalog decoder is compiled in directly.
add_tovramere_fuzzer(fuzz_module_catalog
  SOURCES fuzz_module_catalog.cpp ${CMAKE_SOURCE_DIR}/src/app/modules/ModuleCatalogDecoding.cpp
  LIBS desk Qt6::Network)
target_include_directories(fuzz_module_catalog PRIVATE ${CMAKE_SOURCE_DIR}/src)
