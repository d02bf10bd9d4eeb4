# How long the built application takes to end after SIGTERM, SIGHUP or Ctrl+Q, as a process.
add_tovramere_benchmark(app_quit_bench SOURCES AppQuitBench.cpp LIBS Qt6::Core)
target_compile_definitions(app_quit_bench PRIVATE TOVRAMERE_APP_PATH="$<TARGET_FILE:tovramere-study>")
add_dependencies(app_quit_bench tovramere-study)
