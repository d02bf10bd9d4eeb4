#include "corpus/KJVStore.h"
#include "platform/Resources.h"

#include <QApplication>
#include <cstdio>

// Minimal start-up until the window exists: checks that the scripture database opens.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto path = platform::Resources::path("kjv_core", "sqlite");
    try {
        if (!path) throw corpus::SQLiteError("not found");
        corpus::KJVStore store(*path);
        std::printf("Tovramere Study: %lld books ready; the study window is not built yet.\n",
                    static_cast<long long>(store.books().size()));
    } catch (const std::exception&) {
        std::fprintf(stderr, "kjv_core.sqlite missing or unreadable — rebuild with scripts/build_kjv_core\n");
        return 1;
    }
    return 0;
}
