# The reading view's popovers on the real databases: word resolution, and request to painted popover.
add_tovramere_benchmark(popovers_bench SOURCES PopoversBench.cpp LIBS app_popovers app_panes)
