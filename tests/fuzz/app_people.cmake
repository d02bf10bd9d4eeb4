# The people tab's position: the parser is compiled in directly (the application folder is not part
# of fuzz builds) and looked up in the fixture apparatus as the tab does.
add_tovramere_fuzzer(fuzz_people_position
  SOURCES fuzz_people_position.cpp ${CMAKE_SOURCE_DIR}/src/app/people/PeoplePosition.cpp
  LIBS corpus)
target_include_directories(fuzz_people_position PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(fuzz_people_position PRIVATE
  APPARATUS_FIXTURE="${CMAKE_SOURCE_DIR}/tests/fixtures/apparatus.sql")
