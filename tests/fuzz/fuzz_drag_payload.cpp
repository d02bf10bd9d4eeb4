// Any text dropped on a pane decodes to exactly one of three outcomes, never a throw: a module kind
// (and then the text is exactly that kind's module text), a tab id (the text is that id's 36
// characters in either case), or nothing. Both encoders read back to what they wrote.
#include "layout_model/DragPayload.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

using layout_model::DragPayload;

namespace {

[[noreturn]] void fail(const char* why, const QString& text) {
    std::fprintf(stderr, "%s\ninput: %s\n", why, text.toUtf8().constData());
    std::abort();
}

void exercise(const QString& text) {
    const DragPayload payload = DragPayload::decode(text);
    switch (payload.type) {
        case DragPayload::Type::module:
            if (DragPayload::moduleText(payload.kind) != text)
                fail("a module text that is not its kind's", text);
            break;
        case DragPayload::Type::tab:
            if (DragPayload::tabText(payload.tabID).compare(text, Qt::CaseInsensitive) != 0)
                fail("a tab text that is not its id's", text);
            if (DragPayload::decode(DragPayload::tabText(payload.tabID)) != payload)
                fail("a tab text does not read back", text);
            break;
        case DragPayload::Type::none:
            if (!(payload == DragPayload{})) fail("nothing carries a value", text);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    exercise(text);
    // The same behind the module prefix, so the kind lookup sees every tail.
    exercise(QStringLiteral("module:") + text);
    return 0;
}
