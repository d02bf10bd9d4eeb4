#pragma once
#include "desk/ResearchCite.h"
#include "desk/ResearchResults.h"
#include "desk/ResearchRowSpec.h"
#include "desk/ResearchScope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace desk {

// The result sections of the research tab, built headless from one search's results: titles, the
// rows each section shows, the Show-all buttons and thread footers, and what every row opens. The
// view only draws them; a row or button it runs asks for its target through this object's signals,
// which the tab binds to the desk controller and its own scope.
class ResearchSections : public QObject {
    Q_OBJECT
public:
    struct Row {
        ResearchRowSpec spec;
        // The Markdown callout the row's cite menu writes; empty for rows that cannot be cited.
        std::function<QString()> citeBlock;
        // A verse row: its context menu offers "Compare Commentaries".
        std::optional<std::int64_t> compareVerse;
    };

    struct Button {
        QString label;
        std::function<void()> action;
    };

    struct Section {
        QString name;  // "scripture", "thread", "commentary", …: the section widget's objectName
        QString title;
        QList<Row> rows;
        std::optional<Button> button;  // Show all, or a thread's footer
        bool indexingNotice = false;   // the commentary index is missing: the notice instead of rows
    };

    static constexpr qsizetype preview = 6;

    explicit ResearchSections(QObject* parent = nullptr);

    // The search the next build() shows. Rows built before keep working: they hold what they cite.
    void setSearch(desk::ResearchResults results, ResearchScope scope, QStringList emphasis, double size,
                   desk::ResearchCite cite);

    // The sections that show, in list order.
    QList<Section> build() const;

    bool isSectionVisible(ResearchScope section) const;
    // The first `preview` entries while the scope is all, else the whole list.
    template <typename T>
    QList<T> rowsToShow(const QList<T>& list) const {
        return scope_ == ResearchScope::all ? list.mid(0, preview) : list;
    }
    std::optional<Button> showAllButton(ResearchScope section, qsizetype count) const;
    QString threadFooter(const desk::ThreadVerses& thread) const;
    // "1000 – 950 BC · born Ur"-style parts; none when there is nothing to say.
    static std::optional<QString> personSubtitle(const corpus::Person& person);

    static inline const QString indexingNoticeText =
        QStringLiteral("Building the commentary index (once, a few seconds)…");

signals:
    void openVerse(std::int64_t verseID);
    void openCommentary(const corpus::CommentaryHit& hit);
    void openDictionaryEntry(const corpus::DictionaryEntry& entry);
    void openLexiconEntry(const corpus::StrongsEntry& entry);
    void openPerson(const corpus::Person& person);
    void openPlace(const corpus::Place& place);
    void openTopic(const QString& topicID);
    void openLibrarySection(const corpus::LibrarySection& section);
    void openNote(const QString& relPath);
    void scopeChosen(desk::ResearchScope scope);

private:
    // The rows' and buttons' actions outlive a build; they emit only while this object exists.
    QPointer<ResearchSections> self() const { return const_cast<ResearchSections*>(this); }

    Row verseRow(const corpus::Verse& verse) const;
    std::optional<Section> scriptureSection() const;
    Section threadSection(const desk::ThreadVerses& thread) const;
    std::optional<Section> commentarySection() const;
    std::optional<Section> dictionarySection() const;
    std::optional<Section> lexiconSection() const;
    std::optional<Section> peopleSection() const;
    std::optional<Section> topicsSection() const;
    std::optional<Section> librarySection() const;
    std::optional<Section> notesSection() const;

    desk::ResearchResults results_;
    ResearchScope scope_ = ResearchScope::all;
    QStringList emphasis_;
    double size_ = 14;
    desk::ResearchCite cite_;
};

}  // namespace desk
