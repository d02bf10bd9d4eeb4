// The research tab's headless parts: scope counts and labels, the query's readings (emphasis, the
// reference jump) and the result sections built from hand-made results.
#include "app/research/ScopeChip.h"
#include "desk/ResearchExcerpt.h"
#include "desk/ResearchQueryText.h"
#include "desk/ResearchScope.h"
#include "desk/ResearchSections.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using desk::ResearchQueryText;
using desk::ResearchScope;
using desk::ResearchSections;

namespace {

// Ids are book * 1,000,000 + chapter * 1,000 + verse, so verse(16) is John 3:16 with id 43003016.
// Numbers past the real chapter's end will do here, but from 1,000 on the id would run into
// chapter 4.
corpus::Verse verse(std::int64_t n) {
    return corpus::Verse{43003000 + n, 43, 3, n, QStringLiteral("Verse %1 of John 3.").arg(n)};
}

// A second batch needs its own starting number to keep its ids apart from the first: verses(25)
// ends at 43003025 and verses(10, 100) begins at 43003100.
QList<corpus::Verse> verses(int count, int from = 1) {
    QList<corpus::Verse> out;
    for (int i = 0; i < count; ++i) out.append(verse(from + i));
    return out;
}

QList<corpus::CommentaryHit> commentary(int count) {
    QList<corpus::CommentaryHit> out;
    for (int i = 0; i < count; ++i) out.append({i + 1, "mhcc", 43, 3, 16, 18, "An excerpt"});
    return out;
}

corpus::Person person(std::int64_t id, const QString& name) {
    corpus::Person p;
    p.id = id;
    p.name = name;
    return p;
}

// The latitude decides whether a place's row says it is on the atlas, so it is left out by
// default.
corpus::Place place(std::int64_t id, const QString& name, std::optional<double> lat = std::nullopt) {
    corpus::Place p;
    p.id = id;
    p.name = name;
    p.lat = lat;
    return p;
}

// Two books are enough for the labels used here. No commentary name is set, which is why a source
// reads "mhcc on John 3:16–18" with the bare id.
desk::ResearchCite labels() {
    desk::ResearchCite cite;
    cite.canon =
        corpus::Canon({corpus::Book{1, "Genesis", "genesis", 50}, corpus::Book{43, "John", "john", 21}});
    return cite;
}

// Records what the sections ask for, so that a test can run a button's action and read the request
// back. The lambdas hold this, so a Built has to stay where it was made.
struct Built {
    desk::ResearchCite cite = labels();
    ResearchSections sections;
    QList<ResearchScope> scopesSet;
    QStringList topicsOpened;
    Built() {
        QObject::connect(&sections, &ResearchSections::scopeChosen,
                         [this](ResearchScope s) { scopesSet.append(s); });
        QObject::connect(&sections, &ResearchSections::openTopic,
                         [this](const QString& id) { topicsOpened.append(id); });
    }
    // setSearch has to come first, as build works from the search last set.
    QList<ResearchSections::Section> build(const desk::ResearchResults& results, ResearchScope scope) {
        sections.setSearch(results, scope, {}, 14, cite);
        return sections.build();
    }
};

TEST(ResearchScope, CountsAndLabels) {
    desk::ResearchResults results;
    results.commentary = commentary(9);
    EXPECT_EQ(desk::countLabel(ResearchScope::commentary, results), "9");
    // A count of exactly 30 already gets the plus, as does the 35 below.
    results.commentary = commentary(30);
    EXPECT_EQ(desk::countLabel(ResearchScope::commentary, results), "30+");
    results.verses = verses(25);
    results.threads = {{corpus::TopicSummary{"faith", "Faith", 40}, verses(10, 100)}};
    // Scripture counts the verses found directly and those of the threads: 25 + 10 = 35.
    EXPECT_EQ(desk::hitCount(ResearchScope::scripture, results), 35);
    EXPECT_EQ(desk::countLabel(ResearchScope::scripture, results), "30+");
    results.people = {person(1, "Abraham"), person(2, "Sarah"), person(3, "Isaac")};
    results.places = {place(1, "Ur"), place(2, "Haran")};
    EXPECT_EQ(desk::countLabel(ResearchScope::people, results), "5");
    // The All scope has no count of its own, though other scopes have hits by now.
    EXPECT_EQ(desk::hitCount(ResearchScope::all, results), 0);
    for (ResearchScope scope : desk::allResearchScopes())
        EXPECT_EQ(desk::researchScopeFromRaw(desk::rawValue(scope)), scope);
    EXPECT_EQ(desk::researchScopeFromRaw("Lexicon"), std::nullopt);
    EXPECT_EQ(desk::chipName(ResearchScope::notes), "Your Notes");
}

TEST(ResearchQueryText, EmphasisKeepsRepeatsAndTrimmingKeepsLineBreaks) {
    // Spaces and tabs go from both ends, but the newline stops the trimming, and it is kept with
    // what stands before it.
    EXPECT_EQ(ResearchQueryText::trimmed(" \tgrace\n \t"), "grace\n");
    // "elias" is a keyword and also a variant of "elijah": it stays twice.
    const QStringList terms = ResearchQueryText::emphasis("elijah elias");
    EXPECT_EQ(terms.mid(0, 3), (QStringList{"elijah", "elias", "elias"})) << terms.join(',').toStdString();
    // The words the search found a verse by are marked in it: a word form, a stem of a word the text
    // never uses ("thrice I suffered shipwreck" was shown with "Paul" and "get" marked but not it).
    const struct {
        const char* question;
        const char* passage;
        const char* marked;
    } cases[] = {
        {"where did Paul get shipwrecked", "thrice I suffered shipwreck, a night", "shipwreck"},
        {"why did Jesus weep", "Jesus wept.", "wept"},
    };
    // The ranges count in QString units, so the passage is converted before it is marked and cut.
    // Further marks are allowed; the listed word just has to be one of them.
    for (const auto& c : cases) {
        const QString passage = QString::fromUtf8(c.passage);
        QStringList marked;
        for (const desk::TextRange& r :
             desk::ResearchExcerpt::emphasised(passage, ResearchQueryText::emphasis(c.question)))
            marked.append(passage.mid(r.start, r.length));
        EXPECT_TRUE(marked.contains(c.marked)) << c.question << ": " << marked.join(',').toStdString();
    }
}

TEST(ResearchQueryText, ReferenceJumps) {
    platform::Resources::setFolderOverride(testsupport::resourcesDir());  // the book table
    // Labels take their book names from this callback, not from the text typed: "Hab" is resolved
    // to book 35 and comes back as Habakkuk. A book missing here would show as "?".
    const auto name = [](std::int64_t book) {
        static const QHash<std::int64_t, QString> names{{43, "John"}, {35, "Habakkuk"}, {45, "Romans"}};
        return names.value(book, "?");
    };
    struct Case {
        QString query;
        std::optional<ResearchQueryText::Jump> jump;
    };
    // A chapter alone opens at its first verse, so "John 3" gives 43003001. Blanks around the
    // query are ignored, and "3:16-18" is labelled with an en dash while jumping to verse 16. The
    // reference has to be the whole query: after other words there is no jump.
    const QList<Case> cases{
        {"John 3", ResearchQueryText::Jump{"John 3", 43003001}},
        {"Hab 2:4", ResearchQueryText::Jump{"Habakkuk 2:4", 35002004}},
        {" John 3:16-18\t", ResearchQueryText::Jump{QStringLiteral("John 3:16–18"), 43003016}},
        {"John 3:16-4:2", ResearchQueryText::Jump{QStringLiteral("John 3:16–2"), 43003016}},
        {"Rom 1:17", ResearchQueryText::Jump{"Romans 1:17", 45001017}},
        {"J", std::nullopt},
        {"shepherd", std::nullopt},
        {"the Lord is my shepherd John 3:16", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResearchQueryText::referenceJump(c.query, name), c.jump) << c.query.toStdString();
}

TEST(ResearchSections, ShowAllAndCaps) {
    Built b;
    desk::ResearchResults results;
    // One more than the six rows Scripture shows under All, so the button appears. Its action asks
    // for the Scripture scope, where the seventh row is shown and the button is gone.
    results.verses = verses(7);
    auto sections = b.build(results, ResearchScope::all);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].title, "Scripture · 7");
    EXPECT_EQ(sections[0].rows.size(), 6);
    ASSERT_TRUE(sections[0].button);
    EXPECT_EQ(sections[0].button->label, "Show all 7");
    sections[0].button->action();
    EXPECT_EQ(b.scopesSet, QList<ResearchScope>{ResearchScope::scripture});
    sections = b.build(results, ResearchScope::scripture);
    EXPECT_EQ(sections[0].rows.size(), 7);
    EXPECT_FALSE(sections[0].button);

    // Exactly six: nothing is held back, so there is no button.
    results.verses = verses(6);
    EXPECT_FALSE(b.build(results, ResearchScope::all)[0].button);

    results = {};
    results.commentary = commentary(30);
    sections = b.build(results, ResearchScope::all);
    EXPECT_EQ(sections[0].title, "Commentary · 30+");
    EXPECT_EQ(sections[0].button->label, "Show all 30+");
    EXPECT_EQ(sections[0].rows[0].spec.source, QStringLiteral("mhcc on John 3:16–18"));
}

TEST(ResearchSections, Threads) {
    Built b;
    desk::ResearchResults results;
    // The Scripture title counts the thread's verses too, 4 + 3 = 7, though its rows are just the
    // four direct hits. That difference brings no button, since the other three verses have a
    // section of their own.
    results.verses = verses(4);
    results.threads = {{corpus::TopicSummary{"love", "Love", 3}, verses(3, 20)}};
    auto sections = b.build(results, ResearchScope::all);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, "Scripture · 7");
    EXPECT_EQ(sections[0].rows.size(), 4);
    EXPECT_FALSE(sections[0].button);
    EXPECT_EQ(sections[1].title, "Scripture via the Love thread · 3");
    EXPECT_EQ(sections[1].button->label, "Follow the whole thread");
    sections[1].button->action();
    EXPECT_EQ(b.topicsOpened, QStringList{"love"});

    // Ten thread verses are cut to six under All, and the button then names two ways on. Its
    // action takes the first and asks for the Scripture scope; there the ten rows are shown and
    // the button is left with following the thread.
    results.verses.clear();
    results.threads = {{corpus::TopicSummary{"faith", "Faith", 10}, verses(10, 30)}};
    sections = b.build(results, ResearchScope::all);
    ASSERT_EQ(sections.size(), 1);  // no verse hits: no Scripture section, the thread still shows
    EXPECT_EQ(sections[0].rows.size(), 6);
    EXPECT_EQ(sections[0].button->label, "Show all 10, or follow the whole thread");
    sections[0].button->action();
    EXPECT_EQ(b.scopesSet.last(), ResearchScope::scripture);
    sections = b.build(results, ResearchScope::scripture);
    EXPECT_EQ(sections[0].rows.size(), 10);
    EXPECT_EQ(sections[0].button->label, "Follow the whole thread");
}

TEST(ResearchSections, PeopleTopicsAndTheMissingCommentaryIndex) {
    Built b;
    desk::ResearchResults results;
    // Six people and five places make 11 rows with none held back, unlike Scripture's six. Place 0
    // has no latitude and lands at row 6, right after people 0 to 5.
    for (int i = 0; i < 6; ++i) results.people.append(person(i, QStringLiteral("P%1").arg(i)));
    for (int i = 0; i < 5; ++i)
        results.places.append(place(i, QStringLiteral("L%1").arg(i), i ? std::optional(1.0) : std::nullopt));
    results.topics = {corpus::TopicSummary{"t", "Tithe", 1}};
    // A missing index must be told apart from a search without hits: the section appears with a
    // notice and no count, though it has no rows.
    results.commentaryIndexed = false;
    const auto sections = b.build(results, ResearchScope::all);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, "Commentary");
    EXPECT_TRUE(sections[0].indexingNotice);
    EXPECT_TRUE(sections[0].rows.isEmpty());
    EXPECT_EQ(sections[1].title, "People & Places · 11");
    EXPECT_EQ(sections[1].rows.size(), 11);
    EXPECT_EQ(sections[1].rows[0].spec.source, "Person");
    EXPECT_EQ(sections[1].rows[6].spec.source, "Place");
    EXPECT_EQ(sections[1].rows[6].spec.passage, std::nullopt);
    EXPECT_EQ(sections[1].rows[7].spec.passage, "On the atlas");
    EXPECT_EQ(sections[2].rows[0].spec.passage, "1 verse");
}

TEST(ResearchSections, CommentaryReferencesAndPersonSubtitles) {
    desk::ResearchCite cite = labels();
    struct Case {
        corpus::CommentaryHit hit;
        QString label;
    };
    // The numbers after "mhcc" are book, chapter, first verse and last verse. Chapter 0 stands for
    // the book's introduction and verse 0 for a chapter's overview. A last verse below the first,
    // as in 18 to 16, is ignored and the label names 18 alone.
    const QList<Case> cases{{{1, "mhcc", 1, 0, 0, 0, ""}, "Genesis (introduction)"},
                            {{1, "mhcc", 43, 3, 0, 0, ""}, "John 3 (overview)"},
                            {{1, "mhcc", 43, 3, 16, 18, ""}, QStringLiteral("John 3:16–18")},
                            {{1, "mhcc", 43, 3, 18, 16, ""}, "John 3:18"}};
    for (const Case& c : cases) EXPECT_EQ(cite.commentaryReference(c.hit), c.label);

    auto person = [](QString birth, QString death, QString place) {
        corpus::Person p;
        p.birthYear = birth;
        p.deathYear = death;
        p.birthPlace = place;
        return p;
    };
    // Missing parts take their separators with them: a lone death year has no dash, a lone
    // birthplace no dot. With nothing known there is no subtitle at all, not an empty one.
    EXPECT_EQ(ResearchSections::personSubtitle(person("", "1000 BC", "")), "1000 BC");
    EXPECT_EQ(ResearchSections::personSubtitle(person("1040 BC", "970 BC", "Bethlehem")),
              QStringLiteral("1040 BC – 970 BC · born Bethlehem"));
    EXPECT_EQ(ResearchSections::personSubtitle(person("", "", "Ur")), "born Ur");
    EXPECT_EQ(ResearchSections::personSubtitle(person("", "", "")), std::nullopt);
}

// A row asks for its target through the sections' signals, and what it cites stays that of the search
// it was built from after the next search is set; once the sections are gone its click does nothing.
TEST(ResearchSections, RowsOpenThroughSignalsAndKeepTheirCitations) {
    // Held by pointer so that it can be destroyed while a row copied from it lives on.
    auto sections = std::make_unique<ResearchSections>();
    QList<std::int64_t> opened;
    QStringList notes;
    QObject::connect(sections.get(), &ResearchSections::openVerse,
                     [&](std::int64_t id) { opened.append(id); });
    QObject::connect(sections.get(), &ResearchSections::openNote,
                     [&](const QString& path) { notes.append(path); });
    desk::ResearchResults results;
    results.verses = verses(1, 16);
    results.notes = {desk::NoteHitLite{1, "Grace", "Studies/Grace.md", "by grace"}};
    sections->setSearch(results, ResearchScope::all, {}, 14, labels());
    const QList<ResearchSections::Section> built = sections->build();
    ASSERT_EQ(built.size(), 2);
    const ResearchSections::Row verseRow = built[0].rows.at(0);
    const QString cited = verseRow.citeBlock();
    EXPECT_TRUE(cited.contains("John 3:16")) << cited.toStdString();

    // The same book under another name: a row that looked up its label late would now cite "Jn".
    desk::ResearchCite other;
    other.canon = corpus::Canon({corpus::Book{43, "Jn", "john", 21}});
    sections->setSearch({}, ResearchScope::all, {}, 14, other);
    EXPECT_EQ(verseRow.citeBlock(), cited);

    verseRow.spec.open();
    built[1].rows.at(0).spec.open();
    EXPECT_EQ(opened, QList<std::int64_t>{43003016});
    EXPECT_EQ(notes, QStringList{"Studies/Grace.md"});
    sections.reset();
    verseRow.spec.open();
    EXPECT_EQ(opened.size(), 1);
}

TEST(ScopeChip, OnAndOffFaces) {
    app::ScopeChip off("Commentary 9", false, 1.25);
    app::ScopeChip on("All", true, 1.0);
    EXPECT_EQ(off.labelFont().weight(), QFont::Normal);
    EXPECT_EQ(on.labelFont().weight(), QFont::DemiBold);
    // QColor keeps alpha in integer steps, so the fractions are compared with a tolerance.
    EXPECT_NEAR(off.fillColor().alphaF(), 0.06, 0.01);
    EXPECT_NEAR(on.fillColor().alphaF(), 0.22, 0.01);
    EXPECT_EQ(on.textColor(), on.palette().color(QPalette::Highlight));
    // The longer label and the larger scale both widen the first chip, so this doesn't tell their
    // effects apart.
    EXPECT_GT(off.sizeHint().width(), on.sizeHint().width());
    int clicks = 0;
    QObject::connect(&on, &app::ScopeChip::clicked, [&] { ++clicks; });
    on.click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
