// Any text as a people tab's position: it parses to at most one kind and identifier, never throws,
// and the lookup the tab makes with it finds at most one person or place, never both.
#include "corpus/ApparatusStore.h"
#include "corpus/SQLiteDB.h"
#include "desk/PeoplePosition.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char* why, const QByteArray& bytes) {
    std::fprintf(stderr, "%s\ninput: %s\n", why, bytes.constData());
    std::abort();
}

corpus::ApparatusStore& store() {
    // The folder outlives the store (destroyed in reverse order) and takes the database with it.
    static QTemporaryDir dir;
    static std::unique_ptr<corpus::ApparatusStore> s = [] {
        const QString path = dir.path() + "/apparatus.sqlite";
        QFile fixture(QStringLiteral(APPARATUS_FIXTURE));
        if (!dir.isValid() || !fixture.open(QIODevice::ReadOnly)) std::abort();
        corpus::SQLiteDB::open(path, corpus::SQLiteDB::OpenReadWriteCreate)
            ->execScript(QString::fromUtf8(fixture.readAll()));
        return std::make_unique<corpus::ApparatusStore>(path);
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString text = QString::fromUtf8(bytes);
    try {
        const std::optional<desk::PeoplePosition> position = desk::PeoplePosition::parse(text);
        if (!position) return 0;
        if (position->kind.isEmpty() || position->kind.contains(u':')) fail("kind not one piece", bytes);
        if (position->isPerson() && position->isPlace()) fail("two kinds", bytes);
        int found = 0;
        if (position->isPerson() && store().person(position->id)) ++found;
        if (position->isPlace() && store().place(position->id)) ++found;
        if (found > 1) fail("more than one record", bytes);
    } catch (...) {
        fail("threw", bytes);
    }
    return 0;
}
