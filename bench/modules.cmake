add_tovramere_benchmark(modules_bench SOURCES ModuleBench.cpp LIBS modules)
