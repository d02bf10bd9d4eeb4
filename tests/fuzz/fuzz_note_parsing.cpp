// Any note text is parsed and indexed without a failure: the indexer's reading of titles, tags,
// references and links, and its writing of them into an index (in memory here).
#include "VaultKit/VaultIndexer.h"

#include <cstdio>
#include <cstdlib>

using namespace VaultKit;

static void check(bool ok, const char* what, const QString& text) {
    if (ok) return;
    std::fprintf(stderr, "%s: \"%s\"\n", what, qPrintable(text));
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ReferenceParser parser(BookTable::loadFile(BOOKS_JSON));
    static VaultIndex index(":memory:");
    // Empty for the first input only. After that it holds the row written by the previous input,
    // so each later run re-indexes the same path over an existing note.
    static std::optional<NoteRow> stored;

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const NoteContent content = VaultIndexer::parseNote(parser, "folder/Note.md", text);
    check(!content.title.isEmpty(), "empty title", text);
    check(content.hash.size() == 64, "hash", text);
    // The emptiness test comes first because at(0) needs a character; the count of 1 rules out
    // repeated tags.
    for (const QString& tag : content.tags)
        check(!tag.isEmpty() && tag == tag.toLower() && tag.at(0).isLetter() && content.tags.count(tag) == 1,
              "tag", text);
    // A reference to a single verse may have equal ends; only a reversed range is refused.
    for (const VerseRef& ref : content.refs) check(ref.end >= ref.start, "reference", text);

    try {
        VaultIndexer indexer(index, parser);
        const std::int64_t id = indexer.indexNote("folder/Note.md", text, stored, 1.5);
        stored = NoteRow{id, "folder/Note.md", content.title, 1.5};
        // Counts the whole table, which works because the index only ever holds this one note.
        // Rows left over from the previous input would make the total too high.
        const auto refs = index.rows<std::int64_t>("SELECT count(*) FROM note_refs", {},
                                                   [](const VaultIndex::Row& r) { return r.int64(0); });
        check(refs.value(0) == content.refs.size(), "reference rows", text);
    } catch (const std::exception& e) {
        // An exception is reported and turned into an abort, so a refused write counts as a
        // failure.
        std::fprintf(stderr, "indexing failed: %s\n", e.what());
        std::abort();
    }
    return 0;
}
