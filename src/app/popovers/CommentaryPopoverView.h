#pragma once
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
// in hub mode all of them with chips that narrow the list to one and "Side by side".
class CommentaryPopoverView : public QWidget {
    Q_OBJECT
public:
    struct Section {
        QString id;
        QString name;
        QString shortName;
        QString text;  // the commentator's notes on the verse, joined by a blank line
        bool operator==(const Section&) const = default;
    };
    struct Mode {
        enum class Kind { peek, hub };
        Kind kind = Kind::peek;
        QString preferred;  // peek only
        bool operator==(const Mode&) const = default;
        static Mode peek(QString preferred) { return {Kind::peek, std::move(preferred)}; }
        static Mode hub() { return {Kind::hub, {}}; }
    };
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

    static QList<Section> visibleSections(const QList<Section>& sections, const Mode& mode,
                                          const std::optional<QString>& selected);
    // 460 × the larger of the interface factor and bodySize ÷ 14.
    static int popoverWidth(double factor, double bodySize);
    static QString title(const Mode& mode, const QString& reference);
    static QString countLine(qsizetype sections, qsizetype sources);

    // The callout a section is cited with: its name, the reference and its text as plain text.
    static QString citeBlock(const Section& section, const QString& reference);

    void selectSource(const QString& id);
    void clearSelection();
    void chooseCommentator(const QString& id);
    // Links follow the verse-link rule: a numeric "verse://" host opens the verse; true when acted on.
    bool handleURL(const QString& href);

    // --- What is shown (tests) ---
    std::optional<QString> selected() const { return inputs_.selected; }
    QList<Section> shownSections() const {
        return visibleSections(inputs_.sections, inputs_.mode, inputs_.selected);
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
