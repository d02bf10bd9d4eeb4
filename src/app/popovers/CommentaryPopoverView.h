#pragma once
#include "desk/CommentaryPopoverState.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QVBoxLayout;
class QToolButton;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

// What the commentators say about one verse, as the commentary popover shows it: in peek mode one
// commentator at a time (the reader's last choice first, a menu for the others with a note here),
// in hub mode all of them with chips that narrow the list to one and "Side by side". What it shows
// follows desk::CommentaryPopoverState.
class CommentaryPopoverView : public QWidget {
    Q_OBJECT
public:
    using Section = desk::CommentaryPopoverState::Section;
    using Mode = desk::CommentaryPopoverState::Mode;
    struct Inputs {
        QString reference;
        QList<Section> sections;
        qsizetype sourceCount = 0;
        Mode mode;
        std::function<void(std::int64_t)> openVerse;
        QPointer<desk::LayoutController> controller;
        std::function<void()> compare;  // "Side by side"; empty for none
        std::optional<QString> selected;
        // Told of every change of the reader's pick inside the popover.
        std::function<void(std::optional<QString>)> onSelect;
    };

    CommentaryPopoverView(Inputs inputs, platform::Settings& settings, QWidget* parent = nullptr);

    void selectSource(const QString& id);
    void clearSelection();
    void chooseCommentator(const QString& id);
    // Links follow the verse-link rule: a numeric "verse://" host opens the verse; true when acted on.
    bool handleURL(const QString& href);

    // --- What is shown (tests) ---
    std::optional<QString> selected() const { return inputs_.selected; }
    QList<Section> shownSections() const {
        return desk::CommentaryPopoverState::visibleSections(inputs_.sections, inputs_.mode,
                                                             inputs_.selected);
    }
    QStringList chipTitles() const;
    QToolButton* commentatorMenu() const { return menu_; }
    QString titleText() const;
    QString bodyText() const;  // the notes as drawn, blocks joined by a blank line
    QWidget* sideBySideButton() const { return sideBySide_; }

private:
    void renderBody();
    // The accent of the buttons that carry it in a style sheet, for the appearance in force.
    void applyAccents();

    Inputs inputs_;
    platform::Settings& settings_;
    double factor_ = 1;
    double bodySize_ = 14;
    QWidget* title_ = nullptr;
    QWidget* chips_ = nullptr;
    QToolButton* menu_ = nullptr;
    QWidget* sideBySide_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* bodyHolder_ = nullptr;
};

}  // namespace app
