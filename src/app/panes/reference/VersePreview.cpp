/*
 * Takes a packed verse number apart, looks its text up in the reader's store and shows it in a
 * popover whose action moves the reader there. The not-found text stands when the chapter lacks
 * the verse or the lookup throws.
 */
#include "app/panes/reference/VersePreview.h"

#include "app/popovers/RefPreviewPresenter.h"
#include "corpus/KJVStore.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/UITextScale.h"
#include "platform/Settings.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace app {

void presentVersePreview(std::int64_t verseID, desk::LayoutController& controller) {
    // 45001017 splits into book 45, chapter 1, verse 17.
    const std::int64_t book = verseID / 1'000'000;
    const std::int64_t chapter = (verseID / 1'000) % 1'000;
    const std::int64_t verse = verseID % 1'000;
    QString text = RefPreviewContent::notFoundText();
    try {
        for (const corpus::Verse& v : controller.reader().store().chapter(book, chapter))
            if (v.verse == verse) {
                text = v.text;
                break;
            }
    } catch (const std::exception&) {
    }
    const QString label = controller.chapterLabel(book, chapter) + u':' + QString::number(verse);
    const double factor = desk::factor(desk::currentUITextScale(platform::Settings::standard()));
    QPointer<desk::LayoutController> target(&controller);
    RefPreviewPresenter::show(label, text, factor, [target, verseID] {
        // The action runs later, when the controller may be gone; the QPointer is null by then.
        if (!target) return;
        const std::int64_t b = verseID / 1'000'000;
        const std::int64_t c = (verseID / 1'000) % 1'000;
        if (verseID < 1'000'000 || verseID >= 67'000'000 || c < 1) return;
        const std::int64_t v = verseID % 1'000;
        // The chapter is capped at the book's chapter count, and verse 0 opens verse 1.
        target->navigate(b, std::min(c, target->chapterCount(b)), v == 0 ? 1 : v, true);
    });
}

}  // namespace app
