// Any prose read as linked text gives well-formed runs: no crash or exception, no empty run, the
// runs' text no longer than the autolinked input, and markup-free input back unchanged.
#include "VaultKit/InlineMarkdown.h"
#include "VaultKit/ScriptureAutolink.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using namespace VaultKit;

static const ScriptureAutolink& autolink() {
    static const ScriptureAutolink instance(BookTable::loadFile(BOOKS_JSON), 0);
    return instance;
}

static void check(bool ok, const char* what, const QString& text) {
    if (ok) return;
    std::fprintf(stderr, "%s: \"%s\"\n", what, qPrintable(text));
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString linked = autolink().linkText(text);
    const auto runs = InlineMarkdown::parse(linked);
    if (!runs) return 0;
    for (const InlineRun& run : *runs) check(!run.text.isEmpty(), "empty run", text);
    const QString plain = InlineMarkdown::plainText(*runs);
    check(plain.size() <= linked.size(), "runs longer than the text", text);
    const bool markupFree =
        linked == text && !text.contains(QRegularExpression(QStringLiteral("[\\\\`*_\\[]")));
    if (markupFree) check(plain == text && runs->size() <= 1, "plain text changed", text);
    return 0;
}
