add_tovramere_benchmark(research_bench SOURCES ResearchBench.cpp LIBS desk)
