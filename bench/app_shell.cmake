# The window's chapter step and quit, on the real databases.
add_tovramere_benchmark(shell_bench SOURCES ShellBench.cpp LIBS app_shell app_panes VaultKit)
