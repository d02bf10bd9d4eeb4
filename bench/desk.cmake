add_library(research_desk STATIC ResearchDesk.cpp ResearchDesk.h)
target_link_libraries(research_desk PUBLIC desk Qt6::Core)
target_include_directories(research_desk PUBLIC ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(research_desk PUBLIC TOVRAMERE_RESOURCE_DIR="${TOVRAMERE_RESOURCE_DIR}"
                                                 TOVRAMERE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_tovramere_benchmark(research_eval SOURCES ResearchEval.cpp LIBS research_desk)
add_tovramere_benchmark(research_bench SOURCES ResearchBench.cpp LIBS research_desk)
# Each section of the research search alone, over the evaluation questions.
add_tovramere_benchmark(research_sections_bench SOURCES ResearchSectionsBench.cpp LIBS research_desk)
add_tovramere_benchmark(quick_open_bench SOURCES QuickOpenBench.cpp LIBS desk)
