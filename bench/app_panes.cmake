# Cold start to the first painted chapter, the desk beside a bare window (driven by cold_start.py).
add_tovramere_benchmark(pane_cold_start SOURCES PaneColdStart.cpp LIBS app_panes app_shell)
# A keystroke in the Topics tab's filter over every topic, to the painted list.
add_tovramere_benchmark(topics_filter_bench SOURCES TopicsFilterBench.cpp LIBS app_panes)
