// Any question text gives a well-formed FTS5 expression or none: every expression the builder
// returns must be accepted by a real FTS5 table.
#include "corpus/ResearchQuery.h"
#include "corpus/SQLiteDB.h"

#include <cstdio>
#include <cstdlib>

static corpus::SQLiteDB& database() {
    static auto db = [] {
        auto d = corpus::SQLiteDB::open(":memory:", corpus::SQLiteDB::OpenReadWriteCreate);
        d->execScript(
            "CREATE VIRTUAL TABLE f USING fts5(text, tokenize='unicode61 remove_diacritics 2');"
            "INSERT INTO f VALUES ('grace and peace be unto you');");
        return d;
    }();
    return *db;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString question = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto match = corpus::ResearchQuery::ftsMatch(question);
    if (!match) return 0;
    try {
        database().query<std::int64_t>("SELECT rowid FROM f WHERE f MATCH ?", {*match},
                                       [](const corpus::SQLiteDB::Statement& s) { return s.int64(0); });
    } catch (const corpus::SQLiteError& e) {
        std::fprintf(stderr, "malformed expression %s: %s\n", qPrintable(*match), e.what());
        std::abort();
    }
    return 0;
}
