#pragma once
#include "desk/WordStudyResolution.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace desk {
class LayoutController;
}

namespace app {

class CiteMenu;

// The original-language words behind a clicked English word: per entry the lemma, its
// transliteration and pronunciation, part of speech, definition, count in the whole text, a cite
// menu and "Open in Workbench"; or, when nothing stands behind the word, why not.
class WordStudyPopover : public QWidget {
    Q_OBJECT
public:
    using OpenWorkbench = std::function<void(const QString& strongs)>;

    static QString emptyExplanation() {
        return QStringLiteral(
            "No distinct original-language word stands behind this one. Articles, auxiliary verbs, and words "
            "the translators supplied for English sense have no separate Greek or Hebrew counterpart — try "
            "the main word of the phrase.");
    }
    static constexpr int contentWidth = 360;

    // `controller` may be null: then no cite menu is offered.
    WordStudyPopover(desk::WordStudyResolution resolution, OpenWorkbench onOpenWorkbench,
                     desk::LayoutController* controller, double factor, QWidget* parent = nullptr);

    const desk::WordStudyResolution& resolution() const { return resolution_; }
    // "Translated here as “…”" when the phrase is shown.
    QLabel* phraseLabel() const { return phrase_; }
    QList<QPushButton*> workbenchButtons() const;
    QList<CiteMenu*> citeMenus() const;

private:
    QWidget* entryBlock(const desk::WordStudyResolution::ResolvedEntry& resolved, double factor);

    desk::WordStudyResolution resolution_;
    OpenWorkbench onOpenWorkbench_;
    QPointer<desk::LayoutController> controller_;
    QLabel* phrase_ = nullptr;
};

}  // namespace app
