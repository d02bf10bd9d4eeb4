// Any query gives the palette at most 14 rows, in the order verse, notes, lexicon, ask, without
// throwing.
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultIndexer.h"
#include "desk/QuickOpenResult.h"
#include "platform/Resources.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// The index is built on the first call and shared by all later inputs. The temporary directory is
// static too, so the database file keeps its folder as long as queries run.
VaultKit::VaultIndex& index() {
    static QTemporaryDir dir;
    static VaultKit::VaultIndex* instance = [] {
        platform::Resources::setFolderOverride(RESOURCES_DIR);
        auto* made = new VaultKit::VaultIndex(dir.path() + "/index.sqlite");
        VaultKit::VaultIndexer indexer(*made, VaultKit::ReferenceParser());
        // Note i links to note i + 1, so "Note 0" points at "Note 1", while "Note 19" points at a
        // "Note 20" that is not indexed.
        for (int i = 0; i < 20; ++i)
            indexer.indexNote(
                QString("Note %1.md").arg(i),
                QString("# Grace %1\nFaith and hope, John 3:16, [[Note %2]] #tag").arg(i).arg(i + 1),
                std::nullopt, i);
        return made;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString query = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    desk::QuickOpenSources sources;
    sources.index = &index();
    sources.books = {{43, "John", "john", 21}};
    QList<desk::QuickOpenResult> rows;
    try {
        rows = desk::QuickOpen::results(query, sources);
    } catch (...) {
        std::fprintf(stderr, "threw on \"%s\"\n", qPrintable(query));
        std::abort();
    }
    if (rows.size() > 14) std::abort();
    int last = -1;
    for (const auto& row : rows) {
        // Compares the numeric values of the kinds, so their enumerators must stand in display
        // order. Equal neighbours pass: 0, 1, 1, 3 is accepted, 0, 2, 1 aborts.
        if (int(row.kind) < last) std::abort();
        last = int(row.kind);
    }
    return 0;
}
