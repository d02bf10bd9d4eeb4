// Any vectors row (count, dims and three blobs) followed by a search: the row is used or passed over,
// and a search returns at most k hits without ever reading past a blob.
#include "corpus/SQLiteDB.h"
#include "semantic/VectorIndex.h"

#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    static QTemporaryDir dir;
    const QString path = dir.path() + "/research.sqlite";
    std::int64_t count = std::int16_t(data[0] | data[1] << 8);
    std::int64_t dims = std::int8_t(data[2]);
    if (data[3] & 1) count <<= 40;  // now and then a count far beyond any blob
    const size_t idsLength = data[4] | data[5] << 8, scalesLength = data[6] | data[7] << 8;
    const std::int64_t k = std::int8_t(data[8]);
    const uint8_t* rest = data + 9;
    size_t left = size - 9;
    auto take = [&](size_t n) {
        n = std::min(n, left);
        QByteArray blob(reinterpret_cast<const char*>(rest), qsizetype(n));
        rest += n;
        left -= n;
        return blob;
    };
    const QByteArray ids = take(idsLength), scales = take(scalesLength), vectors = take(left);
    QFile::remove(path);
    {
        auto db = corpus::SQLiteDB::open(path, corpus::SQLiteDB::OpenReadWriteCreate);
        db->execScript(
            "CREATE TABLE vectors (corpus TEXT, count INTEGER, dims INTEGER, ids BLOB, scales BLOB, data "
            "BLOB);");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db->handle(), "INSERT INTO vectors VALUES ('c', ?1, ?2, ?3, ?4, ?5)", -1, &insert,
                           nullptr);
        sqlite3_bind_int64(insert, 1, count);
        sqlite3_bind_int64(insert, 2, dims);
        int column = 3;
        for (const QByteArray* blob : {&ids, &scales, &vectors})
            sqlite3_bind_blob(insert, column++, blob->constData(), int(blob->size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_finalize(insert);
    }
    const semantic::VectorIndex index(path);
    QList<float> query;
    for (std::int64_t i = 0; i < std::max<std::int64_t>(dims, 0); ++i) query.append(float(i % 7) - 3.0f);
    const auto hits = index.search(query, "c", k);
    if (hits.size() > std::max<std::int64_t>(k, 0)) std::abort();
    return 0;
}
