// Any reply text through the summariser's validation: no crash, kept sentences cite only rows that
// were given, and no kept sentence repeats six consecutive words of a row.
#include "desk/Summarize.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using desk::Summarize;
    static const QList<Summarize::Row> rows{
        {1, "John 3:16", "For God so loved the world, that he gave his only begotten Son", 43003016, true},
        {2, "Romans 10:17", "So then faith cometh by hearing, and hearing by the word of God", 45010017,
         true},
        {3, "Matthew Henry on John 3:16", "The love of God is the spring of all our hope", 43003016, false}};
    static const QSet<QString> rowShingles = [] {
        QSet<QString> all;
        for (const auto& row : rows) all.unite(Summarize::shingles(row.text));
        return all;
    }();
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Summarize::Draft draft = Summarize::validate(reply, rows, "m", 0);
    for (const auto& sentence : draft.sentences) {
        if (sentence.rows.isEmpty()) std::abort();
        for (const auto& row : sentence.rows)
            if (!rows.contains(row)) std::abort();
        if (Summarize::shingles(sentence.text).intersects(rowShingles)) std::abort();
    }
    // The whole parse path too: a 200 with this body, and another status.
    Summarize::parseReply(200, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), rows, "m",
                          0);
    Summarize::parseReply(404, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), rows, "m",
                          0);
    return 0;
}
