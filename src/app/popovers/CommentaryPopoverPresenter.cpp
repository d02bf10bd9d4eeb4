/*
 * Fills and places the application's single commentary popover. show() gathers the sections for
 * one verse, packs them with callbacks into the view's Inputs, and puts a new
 * CommentaryPopoverView into the reused window. The callbacks lead back here: a pick is remembered
 * in selected_, a verse link goes to openVerse, and a comparison goes to compareSideBySide. The
 * popover is normally transient; openVerse suspends that until the verse preview reports that it
 * has closed.
 */
#include "app/popovers/CommentaryPopoverPresenter.h"

#include "app/popovers/VersePopoverContent.h"
#include "corpus/CommentaryStore.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "platform/Popover.h"
#include "platform/Settings.h"

#include <exception>

namespace app {

CommentaryPopoverPresenter& CommentaryPopoverPresenter::shared() {
    // Lives until the process ends, like the application's other popover presenters.
    static CommentaryPopoverPresenter* presenter = new CommentaryPopoverPresenter;
    return *presenter;
}

platform::Popover* CommentaryPopoverPresenter::popover() {
    // popover_ is a QPointer: should the window be deleted elsewhere, it reads null and a new one
    // is made.
    if (!popover_) {
        popover_ = new platform::Popover;
        popover_->setObjectName(QStringLiteral("commentaryPopoverWindow"));
        popover_->setBehavior(platform::Popover::Behavior::transient);
        // "Open in Reader" of a verse opened from here closes this popover too.
        VersePopoverContent::setCommentaryPopover(popover_);
    }
    return popover_;
}

CommentaryPopoverView* CommentaryPopoverPresenter::content() const {
    return popover_ ? qobject_cast<CommentaryPopoverView*>(popover_->contentWidget()) : nullptr;
}

void CommentaryPopoverPresenter::show(std::int64_t book, std::int64_t chapter, std::int64_t verse,
                                      desk::LayoutController& controller,
                                      const corpus::CommentaryStore& store, Mode::Kind kind, QWidget* anchor,
                                      const QRect& verseRect, platform::Settings& settings) {
    const auto verseID = corpus::VerseID::checkedMake(book, chapter, verse);
    // An invalid verse or a missing anchor leaves a popover that is already showing, and the
    // remembered pick, as they were.
    if (!verseID || !anchor) return;
    const QString reference =
        controller.navigator().chapterLabel(book, chapter) + u':' + QString::number(verse);
    QList<Section> sections;
    // A source that yields no section is skipped, while sourceCount below counts them all: 5
    // sources with 2 notes give 2 sections and a count of 5.
    for (const corpus::CommentarySource& s : store.sources())
        if (auto found = desk::CommentaryPopoverState::section(s, store, *verseID)) sections.append(*found);

    // The callbacks live in the view and may run after the controller has gone; the QPointer then
    // converts to null, and the methods below return at once.
    QPointer<CommentaryPopoverPresenter> self(this);
    QPointer<desk::LayoutController> weakController(&controller);
    CommentaryPopoverView::Inputs inputs;
    inputs.reference = reference;
    inputs.sections = sections;
    inputs.sourceCount = store.sources().size();
    if (kind == Mode::Kind::peek) {
        inputs.mode =
            Mode::peek(settings.stringValue(QStringLiteral("commentary.lastSource"), QStringLiteral("jfb")));
    } else {
        inputs.mode = Mode::hub();
        if (sections.size() >= 2) {
            QStringList ids;
            for (const Section& s : sections) ids.append(s.id);
            inputs.compare = [self, weakController, id = *verseID, ids] {
                if (self) self->compareSideBySide(weakController, id, ids);
            };
        }
    }
    inputs.openVerse = [self, weakController](std::int64_t id) {
        if (self) self->openVerse(weakController, id);
    };
    inputs.controller = weakController;
    // The pick belongs to the verse: another verse starts from the default choice.
    if (reference != reference_) selected_.reset();
    // Stored only after the comparison above, which needs the previous reference. Peek and then
    // hub on the same verse keep the pick; moving from verse 16 to verse 17 drops it.
    reference_ = reference;
    inputs.selected = selected_;
    inputs.onSelect = [self](std::optional<QString> selected) {
        if (self) self->selected_ = std::move(selected);
    };

    platform::Popover* panel = popover();
    panel->setContentWidget(new CommentaryPopoverView(std::move(inputs), settings));
    // An earlier openVerse may have left the popover applicationDefined, so the behaviour is set
    // on each presentation.
    panel->setBehavior(platform::Popover::Behavior::transient);
    panel->showRelativeTo(verseRect.adjusted(-2, -2, 2, 2), anchor, platform::Popover::Edge::maxY);
}

void CommentaryPopoverPresenter::openVerse(desk::LayoutController* controller, std::int64_t verseID) {
    if (!controller) return;
    // A transient popover would close as soon as the reader turned to the preview, so its
    // behaviour is changed before the preview is presented.
    popover()->setBehavior(platform::Popover::Behavior::applicationDefined);
    QPointer<CommentaryPopoverPresenter> self(this);
    VersePopoverContent::present(verseID, *controller, [self] {
        if (self) self->restoreTransient();
    });
}

void CommentaryPopoverPresenter::restoreTransient() {
    // Uses popover_ rather than popover(), so that no window is created just to reset it.
    if (popover_) popover_->setBehavior(platform::Popover::Behavior::transient);
}

void CommentaryPopoverPresenter::compareSideBySide(desk::LayoutController* controller, std::int64_t verseID,
                                                   const QStringList& sourceIDs) {
    if (!controller) return;
    const auto active = controller->activePane();
    // Without an active pane nothing opens, and the popover stays up because this check comes
    // before close().
    if (!active) return;
    if (popover_) popover_->close();
    const QUuid target = controller->opener().companionPane(active->id, false);
    controller->opener().openCommentaryCompare(verseID, sourceIDs, target);
}

}  // namespace app
