// Any bytes either fail to decode with ChapterDecodeError or give a chapter that validates without
// crashing, re-encodes, and decodes back to an equal chapter. The line breaker takes every text.
#include "dialogue_format/ChapterJSON.h"
#include "dialogue_format/PoeticLineBreaker.h"

#include <cstdio>
#include <cstdlib>

using namespace dialogue_format;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PoeticLineBreaker::lines(QString::fromUtf8(bytes));
    const auto chapter = ChapterJSON::tryDecode(bytes);
    if (!chapter) return 0;
    for (const ValidationIssue& issue : chapter->validate()) (void)issue.description();
    (void)chapter->verseTexts();
    QString error;
    const auto again = ChapterJSON::tryDecode(ChapterJSON::encode(*chapter, QJsonDocument::Compact), &error);
    if (!again || !(*again == *chapter)) {
        std::fprintf(stderr, "round trip changed the chapter: %s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}
