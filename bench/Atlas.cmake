# Repaints of the atlas map over the real geography database at 1440 × 900.
add_tovramere_benchmark(atlas_bench SOURCES AtlasBench.cpp LIBS DodozadAre)
