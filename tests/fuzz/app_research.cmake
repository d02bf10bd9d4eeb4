# The application folder is not part of fuzz builds: the summariser is compiled in directly.
add_tovramere_fuzzer(fuzz_summarize_reply
  SOURCES fuzz_summarize_reply.cpp ${CMAKE_SOURCE_DIR}/src/app/research/Summarize.cpp
  LIBS desk Qt6::Network)
target_include_directories(fuzz_summarize_reply PRIVATE ${CMAKE_SOURCE_DIR}/src)
