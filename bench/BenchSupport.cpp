#include "BenchSupport.h"

#include "corpus/Canon.h"
#include "corpus/SQLiteDB.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace benchsupport {

QString fixtureDatabase(const QString& sqlFile) {
    static QTemporaryDir dir;
    QFile sql(QString(TOVRAMERE_FIXTURES_DIR) + "/" + sqlFile);
    if (!sql.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture");
    const QString path = dir.path() + "/" + QString(sqlFile).replace('/', '_') + ".sqlite";
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const int rc = sqlite3_exec(db, sql.readAll().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed");
    return path;
}

void installCanon() {
    static const bool installed = [] {
        corpus::Canon::install(corpus::Canon::read(*corpus::SQLiteDB::open(fixtureDatabase("canon.sql"))));
        return true;
    }();
    (void)installed;
}

}  // namespace benchsupport
