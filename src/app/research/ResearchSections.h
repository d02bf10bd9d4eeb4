#pragma once
#include "app/research/ResearchRow.h"
#include "app/research/ResearchScope.h"
#include "desk/ResearchCite.h"
#include "desk/ResearchResults.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace app {

// The result sections of the research tab, built headless from one search's results: titles, the
// rows each section shows, the Show-all buttons and thread footers, and what every row opens. The
// view only draws them.
class ResearchSections {
public:
    // What the rows and buttons do; the tab binds them to the desk controller and its own scope.
    struct Actions {
        std::function<void(std::int64_t verseID)> openVerse;
        std::function<void(std::int64_t verseID)> openCompare;
        std::function<void(const corpus::CommentaryHit&)> openCommentary;
        std::function<void(const corpus::DictionaryEntry&)> openDictionaryEntry;
        std::function<void(const corpus::StrongsEntry&)> openLexiconEntry;
        std::function<void(const corpus::Person&)> openPerson;
        std::function<void(const corpus::Place&)> openPlace;
        std::function<void(const QString& topicID)> openTopic;
        std::function<void(const corpus::LibrarySection&)> openLibrarySection;
        std::function<void(const QString& relPath)> openNote;
        std::function<void(ResearchScope)> setScope;
    };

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

    ResearchSections(const desk::ResearchResults& results, ResearchScope scope, QStringList emphasis,
                     double size, const desk::ResearchCite& cite, Actions actions);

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

private:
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

    const desk::ResearchResults& results_;
    ResearchScope scope_;
    QStringList emphasis_;
    double size_;
    const desk::ResearchCite& cite_;
    Actions actions_;
};

}  // namespace app
