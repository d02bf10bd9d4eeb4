# The reference tabs on the real databases: a dictionary keystroke, a library section and search,
# a workbench keystroke and a many-occurrence entry, each to the painted view.
add_tovramere_benchmark(reference_tabs_bench SOURCES ReferenceTabsBench.cpp LIBS app_panes)
