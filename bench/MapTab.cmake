# The map tab following the reader to another chapter, over the real databases.
add_tovramere_benchmark(map_tab_bench SOURCES MapTabBench.cpp LIBS app_panes)
