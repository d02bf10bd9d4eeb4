add_tovramere_benchmark(research_bench SOURCES ResearchBench.cpp LIBS desk)
add_tovramere_benchmark(quick_open_bench SOURCES QuickOpenBench.cpp LIBS desk)
