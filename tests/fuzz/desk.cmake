add_tovramere_fuzzer(fuzz_quick_open SOURCES fuzz_quick_open.cpp LIBS desk)
target_compile_definitions(fuzz_quick_open PRIVATE RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")

# The people tab's position, looked up in the fixture apparatus as the tab does.
add_tovramere_fuzzer(fuzz_people_position SOURCES fuzz_people_position.cpp LIBS desk)
target_compile_definitions(fuzz_people_position PRIVATE
  APPARATUS_FIXTURE="${CMAKE_SOURCE_DIR}/tests/fixtures/apparatus.sql")
add_tovramere_fuzzer(fuzz_summarize_reply SOURCES fuzz_summarize_reply.cpp LIBS desk)
