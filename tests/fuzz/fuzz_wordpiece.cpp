// Any vocabulary, text and maximum length: the identifiers begin with [CLS], end with [SEP] and never
// exceed the maximum length (when it is at least 2).
#include "semantic/WordPieceTokenizer.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const qsizetype maxLength = data[0] % 40;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\x01');  // vocabulary, then the text
    const QString vocab =
        split < 0 ? QString("[PAD]\n[UNK]\n[CLS]\n[SEP]\na\n##a\nb\n") : QString::fromUtf8(rest.left(split));
    const QString text = QString::fromUtf8(split < 0 ? rest : rest.mid(split + 1));
    const semantic::WordPieceTokenizer tokenizer(vocab, maxLength);
    const QList<std::int32_t> ids = tokenizer.encode(text);
    if (ids.size() < 2 || ids.first() != tokenizer.clsID() || ids.last() != tokenizer.sepID() ||
        (maxLength >= 2 && ids.size() > maxLength)) {
        std::fprintf(stderr, "bad framing: %lld ids for maximum %lld\n", (long long)ids.size(),
                     (long long)maxLength);
        std::abort();
    }
    return 0;
}
