#pragma once
#include "VaultKit/InlineMarkdown.h"
#include "corpus/CommentaryStore.h"
#include "desk/CompareCommentaryState.h"
#include "layout_model/TabDescriptor.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QHBoxLayout;

namespace corpus {
class KJVStore;
}
namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

class CiteMenu;
class LinkedProseView;

// The save panel and the alert of the export, behind one seam so tests never block on a dialog.
class CompareExportDialogs {
public:
    virtual ~CompareExportDialogs() = default;
    // Asks where to save a PDF; `done` runs later with the chosen path, or not at all on cancel.
    virtual void choosePDF(QWidget* parent, const QString& proposedName,
                           std::function<void(QString)> done) = 0;
    virtual void showFailure(QWidget* parent, const QString& message, const QString& description) = 0;
    // A non-blocking file dialog and a message box.
    static std::shared_ptr<CompareExportDialogs> standard();
};

// Several commentators' notes on one verse, side by side, shown by a commentary tab while its
// "compare" state is "1". Everything it remembers lives in the tab's state ("compareVerse",
// "compareSources", "compare") and in the setting "commentary.compareSources"; only the find text
// is its own (it starts from "compareFind" and takes every later value written there, and typing
// never writes it back). Columns are rebuilt when the verse or the commentators change; a find
// keystroke only re-marks the words of the columns already shown.
class CompareCommentaryView : public QWidget {
    Q_OBJECT
public:
    using Column = desk::CompareCommentaryState::Column;
    using ColumnFit = desk::CompareCommentaryState::ColumnFit;

    CompareCommentaryView(desk::LayoutController& controller, const layout_model::TabDescriptor& tab,
                          const corpus::CommentaryStore& store, const QString& find,
                          platform::Settings& settings, QWidget* parent = nullptr);

    void refresh(const layout_model::TabDescriptor& tab);

    // --- Export (the texts come from desk::CompareCommentaryState) ---
    void exportMarkdown();
    void setDialogs(std::shared_ptr<CompareExportDialogs> dialogs) { dialogs_ = std::move(dialogs); }

    // --- Actions ---
    void stepVerse(int delta);
    void toggleSource(const QString& id);
    void done();
    QString find() const { return find_; }
    void setFind(const QString& find);

    // --- What is shown (tests) ---
    std::int64_t shownVerse() const { return verse_; }
    const QList<Column>& shownColumns() const { return columns_; }
    QStringList shownSourceIDs() const { return ids_; }
    QString menuLabel() const;
    QStringList menuItems() const;  // the menu's texts, "—" for the divider
    QWidget* columnWidget(int index) const;
    LinkedProseView* columnText(int index) const;
    QString columnCountLabel(int index) const;  // the match count shown, empty when hidden
    double columnOpacity(int index) const;
    QLineEdit* findField() const { return findField_; }
    QScrollArea* columnsArea() const { return area_; }
    // The column picker, shown while not every column fits: "‹", "Columns 1–2 of 4", "›".
    QWidget* columnPicker() const { return picker_; }
    qsizetype firstShownColumn() const { return firstShown_; }
    void showColumnsFrom(qsizetype first);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* buildBar(double factor);
    QFrame* buildFindBox(double factor);
    QWidget* buildColumnPicker(double factor);
    QScrollArea* buildColumnsArea();
    // A borderless button showing a symbol, tinted with the bar in applyColors().
    QToolButton* symbolButton(const QString& name, const QString& objectName, const QString& help,
                              double size);
    void rebuild();
    void rebuildColumns();
    // The bar's colours, from the palette in force (again when the appearance changes).
    void applyColors();
    void applyColumnColors();
    void applyFind();
    void layoutColumns();
    void handleLink(const QString& href);

    desk::LayoutController& controller_;
    layout_model::TabDescriptor tab_;
    const corpus::CommentaryStore& store_;
    platform::Settings& settings_;
    std::shared_ptr<CompareExportDialogs> dialogs_;
    QString find_;
    std::optional<QString> lastStateFind_;

    std::int64_t verse_ = 0;
    QStringList ids_;
    QList<Column> columns_;
    bool builtOnce_ = false;

    struct ColumnView {
        QWidget* widget = nullptr;
        LinkedProseView* text = nullptr;
        QLabel* count = nullptr;
        QLabel* name = nullptr;
        QLabel* range = nullptr;
        QLabel* none = nullptr;
        CiteMenu* cite = nullptr;
        QList<VaultKit::InlineRun> runs;
        QString plain;  // the runs' text
        QString cleaned;
        // The words drawn bold now; a keystroke that marks the same words draws nothing again.
        std::optional<QList<std::pair<qsizetype, qsizetype>>> bold;
    };
    QList<ColumnView> views_;
    void drawColumnText(ColumnView& view, const QStringList& terms);

    QLabel* reference_ = nullptr;
    QToolButton* sources_ = nullptr;
    struct SymbolButton {
        QToolButton* button;
        QString symbol;
        double size;
    };
    QList<SymbolButton> symbolButtons_;
    QLabel* glass_ = nullptr;
    QPushButton* done_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QToolButton* clearFind_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    QWidget* picker_ = nullptr;
    QLabel* pickerLabel_ = nullptr;
    QToolButton* previousColumns_ = nullptr;
    QToolButton* nextColumns_ = nullptr;
    qsizetype firstShown_ = 0;
};

}  // namespace app
