# How long the window's thread is held during the vault's work, in the real window.
add_tovramere_benchmark(window_stall_bench SOURCES WindowStallBench.cpp StallWatch.cpp StallWatch.h
                        LIBS app_shell app_panes app_notes VaultKit)
