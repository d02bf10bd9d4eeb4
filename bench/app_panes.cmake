# Cold start to the first painted chapter, the desk beside a bare window (driven by cold_start.py).
add_tovramere_benchmark(pane_cold_start SOURCES PaneColdStart.cpp LIBS app_panes app_shell)
# A keystroke in the Topics tab's filter over every topic, to the painted list.
add_tovramere_benchmark(topics_filter_bench SOURCES TopicsFilterBench.cpp LIBS app_panes)
# The commentary tab following the reader, a long chapter to first paint, the comparison find, the peek.
add_tovramere_benchmark(commentary_bench SOURCES CommentaryBench.cpp LIBS app_panes)
# Appending a chapter row to the continuous column and the apparatus drawer's queries.
add_tovramere_benchmark(continuous_reading_bench SOURCES ContinuousReadingBench.cpp LIBS app_panes)
# The research tab's list rebuilt for the full results of one question.
add_tovramere_benchmark(research_tab_bench SOURCES ResearchTabBench.cpp LIBS app_panes)
