// Any bytes are accepted or refused as a module catalog or a module sidecar, never a crash; an
// accepted document writes itself out and reads back equal. The input is tried raw and also spliced
// into a valid catalog, so the deep paths of the decoder are reached without a seed corpus.
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

using desk::ModuleManager;
using modules::ModuleCatalog;

namespace {

const QByteArray validCatalog =
    R"({"schemaVersion":2,"modules":[{"id":"commentary","version":"2026.1","bytes":412345678,)"
    R"("sha256":"AB12cd","url":"https://modules.example.org/commentary.sqlite","itemsOnly":false,)"
    R"("items":[{"id":"o'brien","name":"Notes","detail":null,"version":"1","bytes":1024,"sha256":"ef",)"
    R"("url":"https://modules.example.org/packs/o%27brien.sqlite"}]},{"id":"geo","version":"1",)"
    R"("bytes":9007199254740993,"sha256":"00","url":"http://127.0.0.1:8080/geo.sqlite","extra":[1,{}]}]})";

[[noreturn]] void fail(const char* why, const QByteArray& bytes) {
    std::fprintf(stderr, "%s\ninput: %s\n", why, bytes.constData());
    std::abort();
}

void exercise(const QByteArray& bytes) {
    if (const auto manifest = ModuleCatalog::Manifest::decode(bytes)) {
        const QByteArray written = manifest->encoded();
        const auto reread = ModuleCatalog::Manifest::decode(written);
        if (!reread) fail("an accepted catalog was refused after writing", bytes);
        if (!(*reread == *manifest)) fail("an accepted catalog read back different", bytes);
        if (reread->encoded() != written) fail("writing a catalog is not stable", bytes);
    }
    if (const auto meta = ModuleManager::InstalledMeta::decode(bytes)) {
        const auto reread = ModuleManager::InstalledMeta::decode(meta->encoded());
        if (!reread) fail("an accepted sidecar was refused after writing", bytes);
        if (!(*reread == *meta)) fail("an accepted sidecar read back different", bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    exercise(input);
    if (size >= 3) {
        const qsizetype at = qsizetype((data[0] << 8 | data[1]) % validCatalog.size());
        const qsizetype cut = qsizetype(data[2] % 48);
        QByteArray spliced = validCatalog;
        spliced.replace(at, std::min(cut, validCatalog.size() - at), input.mid(3));
        exercise(spliced);
    }
    return 0;
}
