#pragma once
#include "app/reference/ReferenceTabBody.h"
#include "corpus/DictionaryStore.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QHBoxLayout;

namespace app {

class CiteMenu;
class EmptyStateView;
class ProseView;

// The body of a dictionary tab: headwords of one Bible dictionary beside the chosen article. The
// tab's dictionary lives in its state ("dict", written by the picker); its position names the
// article to show and is only ever written by others. The typed text, the list and the shown
// article belong to this view and start empty whenever it is built.
class DictionaryTabView : public ReferenceTabBody {
    Q_OBJECT
public:
    static constexpr std::int64_t browseLimit = 200;

    // Design sizes of the article for a reading size (0 or absent reads as 14).
    struct Sizes {
        double headword = 0;
        double body = 0;
        double lineSpacing = 0;
        bool operator==(const Sizes&) const = default;
        static Sizes forBodySize(double bodySize);
    };

    DictionaryTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                      const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~DictionaryTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    // "dict" when the state has the key (whatever it holds), else the store's first source, else
    // "easton".
    QString source() const;
    void search(const QString& text);
    // The article of the slug (the store falls back to another dictionary's); an empty field takes
    // its headword and lists the headwords from there.
    void open(const QString& slug);
    // The first headword of the tab's dictionary starting with `headword`; nothing found keeps the
    // article shown.
    void openFirstMatch(const QString& headword);
    void setSource(const QString& id);
    void selectRow(std::optional<std::int64_t> entryID);
    // The callout the cite menu writes; empty for an article without text.
    QString citeEntry(const corpus::DictionaryEntry& entry) const;
    // "<dictionary name> on <headword>"
    QString citeHeading(const corpus::DictionaryEntry& entry) const;
    // A verse link opens the verse preview; web and mail links go to the desktop; everything else
    // is ignored. True when the link was acted on.
    bool openVerseLink(const QString& href);

    const QString& browse() const { return browse_; }
    const QList<corpus::DictionaryEntry>& entries() const { return entries_; }
    const std::optional<corpus::DictionaryEntry>& selected() const { return selected_; }

    QLineEdit* field() const { return field_; }
    QListWidget* list() const { return list_; }
    // None when the store has at most one dictionary.
    QWidget* picker() const { return picker_; }
    QLabel* headwordLabel() const { return headword_; }
    QLabel* fromLabel() const { return from_; }
    ProseView* body() const { return body_; }
    QWidget* emptyState() const;
    // The cite menu of the shown article; none without one.
    CiteMenu* citeMenu() const { return citeMenu_; }
    bool showsEntry() const;

private:
    QWidget* buildPicker(const corpus::DictionaryStore& dictionaries);
    QScrollArea* buildEntryPage();
    corpus::DictionaryStore* store() const;
    void dictionaryChanged();
    void renderList();
    void renderEntry();
    void renderPicker();
    void setField(const QString& text);

    QString browse_;
    QList<corpus::DictionaryEntry> entries_;
    std::optional<corpus::DictionaryEntry> selected_;

    QWidget* picker_ = nullptr;
    QButtonGroup* pickerGroup_ = nullptr;
    QLineEdit* field_;
    QSplitter* split_;
    QListWidget* list_;
    QStackedWidget* right_;
    EmptyStateView* empty_;
    QScrollArea* scroll_;
    QLabel* headword_;
    QWidget* citeSlot_;
    QHBoxLayout* citeLayout_;
    CiteMenu* citeMenu_ = nullptr;
    QLabel* from_;
    ProseView* body_;
};

}  // namespace app
