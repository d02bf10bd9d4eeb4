#include "app/popovers/VersePopoverContent.h"

#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/UITextScale.h"
#include "platform/Settings.h"

#include <QPointer>

namespace app {

void VersePopoverContent::present(std::int64_t verseID, desk::LayoutController& controller,
                                  std::function<void()> onClose) {
    using namespace corpus;
    const std::int64_t book = VerseID::book(verseID), chapter = VerseID::chapter(verseID);
    const QString label =
        controller.chapterLabel(book, chapter) + u':' + QString::number(VerseID::verse(verseID));
    const QString text = CrossRefsPresenter::verseText(verseID, controller.reader().store())
                             .value_or(QStringLiteral("This verse could not be found."));
    const double factor = desk::factor(desk::currentUITextScale(platform::Settings::standard()));
    QPointer<desk::LayoutController> weak(&controller);
    RefPreviewPresenter::show(
        label, text, factor,
        [weak, verseID] {
            if (weak && VerseID::isAcceptableTarget(verseID))
                weak->navigate(VerseID::book(verseID), VerseID::chapter(verseID),
                               std::max<std::int64_t>(1, VerseID::verse(verseID)), true);
        },
        std::move(onClose));
}

}  // namespace app
