# The note dots and note menus of one chapter, built at every drawing of a scripture tab.
add_tovramere_benchmark(note_actions_bench SOURCES NoteActionsBench.cpp LIBS app_panes)
