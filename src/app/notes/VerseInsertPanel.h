#pragma once
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VerseInsertion.h"
#include "corpus/ScriptureTypes.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace corpus {
class Canon;
class KJVStore;
}  // namespace corpus

namespace app {

// The sheet that quotes a passage into a note: the reader types one reference, sees its verses at
// once and inserts them as a numbered verse callout, handed to `onInsert`. The sheet never touches
// the note itself. At most 40 verses at once.
class VerseInsertPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxVerses = 40;

    VerseInsertPanel(const corpus::KJVStore& kjv, std::function<void(const QString& block)> onInsert,
                     QWidget* parent = nullptr);

    // The label of the verses found: "John 8:12", "John 8:12-14", "John 3:36-4:2" ("" for none).
    static QString referenceLabel(const QList<corpus::Verse>& verses, const corpus::Canon& canon);
    // "1 verse · inserted as a quoted block", "3 verses · …", or one space with nothing to insert.
    static QString footerText(qsizetype count);

    void setQuery(const QString& query);
    QString query() const;
    // Recomputes the preview from the field (after every change).
    void update();
    // Hands the block to `onInsert` and closes; nothing with no verses.
    void insert();

    const QList<VaultKit::VerseInsertion::Line>& lines() const { return lines_; }
    const QString& label() const { return label_; }
    const std::optional<QString>& problem() const { return problem_; }
    // What the preview area shows: the prompt, the problem, or the passage.
    QString shownMessage() const;
    QString footer() const;
    QLineEdit* field() const { return field_; }
    QPushButton* insertButton() const { return insert_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void render();

    const corpus::KJVStore& kjv_;
    std::function<void(const QString&)> onInsert_;
    VaultKit::ReferenceParser parser_;
    QList<VaultKit::VerseInsertion::Line> lines_;
    QString label_;
    std::optional<QString> problem_;
    QLineEdit* field_;
    QStackedWidget* preview_;
    QLabel* message_;
    QWidget* passage_;
    QVBoxLayout* passageLayout_;
    QLabel* footer_;
    QPushButton* insert_;
    QPushButton* cancel_;
};

}  // namespace app
