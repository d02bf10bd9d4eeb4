/*
 * Checks the dictionary tab against small databases: which dictionary it reads, how typing narrows
 * the headword list, how a stored slug opens an article, and where links and citations lead. The
 * fixture fills the resource folder and then makes the store registry, and the tests put one tab
 * in a pane and drive it through its field, list, picker or links. State is asserted on two sides,
 * in the view and in the controller's tab descriptor, since a choice in the view may or may not be
 * recorded in the layout. Two derived fixtures repeat the setup with one dictionary and with none.
 */
#include "app/popovers/CiteMenu.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/reference/DictionaryTabView.h"
#include "app/reference/ProseView.h"
#include "app_panes/PanesFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace panestest {
namespace {

using app::DictionaryTabView;

struct DictionaryTest : PanesTest {
    // The fixture's three dictionaries; a subclass may build another database.
    virtual void buildDictionaries() {
        testsupport::buildDatabase(resources.path() + "/dictionaries.sqlite", "dictionaries.sql");
    }
    void SetUp() override {
        // The base setup comes first because the folder in resources is used by the lines below.
        // The registry is made anew at the end, when the book names and the database are already
        // in place.
        PanesTest::SetUp();
        // The autolinker reads the book names from the resource folder.
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        buildDictionaries();
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    // Gives null when the pane's body is of another kind. After a change that may rebuild the
    // pane, call it again with shown instead of keeping the old pointer.
    DictionaryTabView* body(const Pane& p) { return qobject_cast<DictionaryTabView*>(view(p)->body()); }
    DictionaryTabView* showTab(std::optional<QString> position = std::nullopt,
                               QMap<QString, QString> state = {}) {
        // The pane is kept in shown so that a test can find its view again later. A second call
        // replaces it, so callers then go on with the newly returned pointer.
        shown = pane({tab(TabKind::dictionary, std::move(position), std::move(state))});
        show(LayoutNode(shown));
        return body(shown);
    }
    static QStringList headwords(const DictionaryTabView& view) {
        QStringList out;
        for (const auto& e : view.entries()) out << e.headword;
        return out;
    }
    // Reads the texts off the list widget, while headwords() reads the view's entries; comparing
    // the two shows that the widget follows the data.
    static QStringList rows(const DictionaryTabView& view) {
        QStringList out;
        for (int i = 0; i < view.list()->count(); ++i) out << view.list()->item(i)->text();
        return out;
    }
    // The tab as the controller holds it now.
    TabDescriptor tabOf(const DictionaryTabView* view) const {
        // The tab must still be in the layout, because the pane found here is used without a
        // check.
        const auto p = controller->layout().paneContainingTab(view->tabID());
        for (const TabDescriptor& t : p->tabs)
            if (t.id == view->tabID()) return t;
        return {};
    }
    Pane shown;
};

TEST_F(DictionaryTest, SourceRuleAndPickerOfShortNames) {
    // The default applies just when the key is absent. An empty or unknown name is kept as it
    // stands, so the source reports what the tab has recorded and not what the database holds.
    const struct {
        QMap<QString, QString> state;
        QString source;
    } cases[] = {
        {{}, "easton"},
        {{{"dict", "webster"}}, "webster"},
        {{{"dict", ""}}, ""},
        {{{"dict", "missing"}}, "missing"},
    };
    for (const auto& c : cases) {
        DictionaryTabView* view = showTab(std::nullopt, c.state);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->source(), c.source);
    }
    DictionaryTabView* view = showTab();
    ASSERT_NE(view->picker(), nullptr);
    EXPECT_EQ(view->picker()->accessibleName(), "Dictionary");
    QStringList labels;
    for (auto* b : view->picker()->findChildren<QAbstractButton*>()) labels << b->text();
    // Short names in the store's order; a source without one shows an empty label.
    EXPECT_EQ(labels, (QStringList{"Easton", "", "Webster"}));
    // Picker buttons are found by an object name ending in the source id, since the short name on
    // a button can be empty.
    EXPECT_TRUE(view->findChild<QAbstractButton*>("dictionaryPicker_easton")->isChecked());
    EXPECT_EQ(view->field()->placeholderText(), "Look up a headword");
}

TEST_F(DictionaryTest, TypingBrowsesEveryKeystrokeAndClearingListsTheStart) {
    DictionaryTabView* view = showTab();
    // With nothing typed, the list holds all six headwords of the default dictionary, the one
    // beginning with a digit first.
    EXPECT_EQ(headwords(*view), (QStringList{"100% Ab", "Aaron", "Abaddon", "Abel", "Abraham", "Zion"}));
    // Matching is from the start of the headword and ignores case: "ab" finds Abaddon, Abel and
    // Abraham but not "100% Ab", which has the letters further in.
    QTest::keyClicks(view->field(), "ab");
    EXPECT_EQ(view->browse(), "ab");
    EXPECT_EQ(headwords(*view), (QStringList{"Abaddon", "Abel", "Abraham"}));
    EXPECT_EQ(rows(*view), headwords(*view));
    // The field now reads "aba", which leaves one headword of the three.
    QTest::keyClick(view->field(), Qt::Key_A);
    EXPECT_EQ(headwords(*view), (QStringList{"Abaddon"}));
    view->field()->clear();
    EXPECT_EQ(headwords(*view).size(), 6);
    // Return only ends editing: nothing opens.
    QTest::keyClick(view->field(), Qt::Key_Return);
    EXPECT_FALSE(view->selected().has_value());
    // isVisibleTo asks whether the widget would show if the view did, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view));
}

TEST_F(DictionaryTest, PositionOpensFillsTheFieldAndListsNeighbours) {
    // The position is a slug, here "abel"; the field gets the article's headword "Abel", and the
    // list is then browsed by that text, which leaves one row.
    DictionaryTabView* view = showTab(QString("abel"));
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->headword, "Abel");
    EXPECT_EQ(view->field()->text(), "Abel");
    EXPECT_EQ(headwords(*view), (QStringList{"Abel"}));
    EXPECT_EQ(view->list()->currentItem()->text(), "Abel");
    EXPECT_TRUE(view->showsEntry());
    EXPECT_EQ(view->headwordLabel()->text(), "Abel");
    EXPECT_FALSE(view->fromLabel()->isVisibleTo(view));
    EXPECT_EQ(view->body()->toPlainText(), "Keeper of sheep, the second son of Adam and Eve.");
    ASSERT_NE(view->citeMenu(), nullptr);
    // No vault in this desk: the menu says so and offers to choose one.
    EXPECT_EQ(view->citeMenu()->itemTitles(), (QStringList{"No notes vault is chosen", "Choose Vault…"}));

    // A row chosen in the list opens its article; the position stays as it was.
    view->field()->setText("a");
    // The field has to be widened to "a" first: while it reads "Abel" the list has no Aaron, and
    // indexOf would give -1.
    view->list()->setCurrentRow(rows(*view).indexOf("Aaron"));
    EXPECT_EQ(view->selected()->headword, "Aaron");
    EXPECT_EQ(tabOf(view).position, QString("abel"));
}

TEST_F(DictionaryTest, FallbackEntryNamesItsDictionaryAndUnknownSlugShowsEmptyState) {
    // Webster lacks the slug, so the article comes from Easton. The tab then names the dictionary
    // it fell back to, while the list goes on browsing Webster.
    DictionaryTabView* view = showTab(QString("abel"), {{"dict", "webster"}});
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->source, "easton");
    EXPECT_TRUE(view->fromLabel()->isVisibleTo(view));
    EXPECT_EQ(view->fromLabel()->text(), "from Easton's Bible Dictionary");
    // The field was filled, but Webster has no such headword.
    EXPECT_EQ(view->field()->text(), "Abel");
    EXPECT_TRUE(view->entries().isEmpty());

    // A slug found in no dictionary leaves the field empty instead of showing the slug.
    view = showTab(QString("no-such-slug"));
    EXPECT_FALSE(view->selected().has_value());
    EXPECT_FALSE(view->showsEntry());
    EXPECT_EQ(view->field()->text(), "");
}

TEST_F(DictionaryTest, PickerKeepsTextRefreshesListAndClearsEntry) {
    DictionaryTabView* view = showTab(QString("abel"));
    view->field()->setText("ab");
    // Webster is browsed with the text already typed, so "ab" now lists Abase. The article that
    // was open is dropped, unlike when the dictionary is changed from outside, as in the next
    // test.
    view->findChild<QAbstractButton*>("dictionaryPicker_webster")->click();
    settle();
    view = body(shown);
    EXPECT_EQ(tabOf(view).state.value("dict"), "webster");
    EXPECT_EQ(view->source(), "webster");
    EXPECT_EQ(view->field()->text(), "ab");
    EXPECT_EQ(headwords(*view), (QStringList{"Abase"}));
    EXPECT_FALSE(view->selected().has_value());
    EXPECT_FALSE(view->showsEntry());
}

TEST_F(DictionaryTest, OutsideDictionaryChangeLooksTheHeadwordUpAgain) {
    DictionaryTabView* view = showTab(QString("abraham"));
    ASSERT_EQ(view->selected()->source, "easton");
    // Written straight to the tab's state, past the picker. The slug "abraham" stays, so the
    // article is looked up again in the new dictionary and the headword takes that dictionary's
    // spelling.
    controller->setTabState(view->tabID(), "dict", "naves");
    settle();
    // The update must reach the existing view; the rest of the test goes on using this pointer.
    ASSERT_EQ(body(shown), view);
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->source, "naves");
    EXPECT_EQ(view->selected()->headword, "ABRAHAM");
    EXPECT_EQ(headwords(*view), (QStringList{"ABRAHAM"}));

    // Dictionary and slug in one update: the slug is opened in the new dictionary.
    controller->opener().openDictionaryEntry("aaron", QString("easton"));
    settle();
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->source(), "easton");
    // Before this the tab stood at naves and "abraham". Applying the dictionary alone would have
    // opened Abraham in Easton, so Aaron shows that both parts took effect.
    EXPECT_EQ(view->selected()->source, "easton");
    EXPECT_EQ(view->selected()->headword, "Aaron");
    EXPECT_FALSE(view->fromLabel()->isVisibleTo(view));
}

TEST_F(DictionaryTest, LinksOpenVersesAndOnlyWebLinksReachTheDesktop) {
    DictionaryTabView* view = showTab();
    // Out of the box a verse link fills the application's one verse popover.
    ASSERT_TRUE(view->openVerseLink("verse://45001017"));
    ASSERT_NE(app::VersePopoverContent::shared().content(), nullptr);
    EXPECT_EQ(app::VersePopoverContent::shared().content()->label(), "Romans 1:17");

    QList<std::int64_t> verses;
    QStringList opened;
    view->setVersePresenter([&](std::int64_t id) { verses << id; });
    view->setExternalOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // A verse link needs a number that fits 64 bits, at most 19 digits, so the long row of nines
    // is refused along with "abc" and the empty id. Other schemes and relative paths are refused
    // too; https and mailto go to the external opener.
    const struct {
        const char* href;
        bool handled;
    } cases[] = {
        {"verse://45001017", true},
        {"verse://abc", false},
        {"verse://", false},
        {"verse://99999999999999999999999", false},
        {"file:///x", false},
        {"smb://x", false},
        {"x-custom://run", false},
        {"notes/other.md", false},
        {"https://example.org/a", true},
        {"mailto:someone@example.org", true},
    };
    for (const auto& c : cases) EXPECT_EQ(view->openVerseLink(c.href), c.handled) << c.href;
    // One id and two addresses: the refused links reached neither callback, and the verse link
    // didn't go to the opener as well.
    EXPECT_EQ(verses, (QList<std::int64_t>{45001017}));
    EXPECT_EQ(opened, (QStringList{"https://example.org/a", "mailto:someone@example.org"}));
}

TEST_F(DictionaryTest, ClickedScriptureReferenceInTheArticleOpensTheVerse) {
    DictionaryTabView* view = showTab(QString("abraham"));
    std::optional<std::int64_t> verse;
    view->setVersePresenter([&](std::int64_t id) { verse = id; });
    // A fixed size and a settled layout are needed before a text position can be turned into a
    // point to click.
    view->window()->resize(1000, 700);
    settle();
    app::ProseView* prose = view->body();
    const QString text = prose->toPlainText();
    const qsizetype at = text.indexOf("Genesis 11:27");
    ASSERT_GE(at, 0);
    QTextCursor cursor(prose->document());
    // Three characters in is between "Gen" and "esis", so the point falls inside the link and not
    // on its edge.
    cursor.setPosition(static_cast<int>(at + 3));
    const QPoint point = prose->cursorRect(cursor).center();
    // Confirms that the point hits the link before clicking; cursorRect and anchorAt both use
    // viewport coordinates, hence the click goes to the viewport. Genesis 11:27 is 1 × 1,000,000 +
    // 11 × 1,000 + 27.
    ASSERT_EQ(prose->anchorAt(point), "verse://1011027");
    QTest::mouseClick(prose->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(verse, std::optional<std::int64_t>(1011027));
}

TEST_F(DictionaryTest, CiteTextAndSizes) {
    DictionaryTabView* view = showTab();
    // Built by hand to hold what a quotation must flatten: bold marks go, a link shrinks to its
    // label, and blank lines and double spaces become single spaces. The dictionary's full name is
    // looked up from the source id.
    corpus::DictionaryEntry entry{
        4, "easton", "abraham", "Abraham",
        "Father of a **multitude**,\n\nnamed ([Gen 11:27](verse://1011027))  here."};
    EXPECT_EQ(
        view->citeEntry(entry),
        "> [!cite] Easton's Bible Dictionary on Abraham\n> Father of a multitude, named (Gen 11:27) here.");
    EXPECT_EQ(view->citeHeading(entry), "Easton's Bible Dictionary on Abraham");
    // A body of white space alone gives an empty string, not a heading with nothing under it.
    entry.body = "  \n ";
    EXPECT_EQ(view->citeEntry(entry), "");

    using Sizes = DictionaryTabView::Sizes;
    // Size 20 gives a headword of 29 (20 × 1.45) and a line spacing of 4 (20 × 0.2). Zero gives
    // what 14 would by the same ratios, 20.3 and 2.8, but its body is 16, above the 15.4 that
    // 22/20 of 14 makes.
    EXPECT_EQ(Sizes::forBodySize(20), (Sizes{29, 22, 4}));
    const Sizes standard = Sizes::forBodySize(0);
    EXPECT_DOUBLE_EQ(standard.headword, 20.3);
    EXPECT_DOUBLE_EQ(standard.body, 16);
    EXPECT_DOUBLE_EQ(standard.lineSpacing, 2.8);
}

// One dictionary: no picker.
struct OneDictionaryTest : DictionaryTest {
    // The full-text table is created but not filled; the test below lists headwords and doesn't
    // search the articles.
    void buildDictionaries() override {
        testsupport::runSQL(resources.path() + "/dictionaries.sqlite", R"SQL(
CREATE TABLE sources (id TEXT PRIMARY KEY, name TEXT, short TEXT, sort INTEGER);
CREATE TABLE entries (id INTEGER PRIMARY KEY, source TEXT NOT NULL, slug TEXT NOT NULL, headword TEXT NOT NULL, body TEXT);
CREATE VIRTUAL TABLE entries_fts USING fts5(headword, body, content='entries', content_rowid='id');
INSERT INTO sources VALUES ('smith', 'Smith''s Bible Dictionary', 'Smith', 1);
INSERT INTO entries VALUES (1, 'smith', 'abel', 'Abel', 'Breath.');
)SQL");
    }
};

TEST_F(OneDictionaryTest, NoPickerAndItsOnlyDictionary) {
    DictionaryTabView* view = showTab();
    EXPECT_EQ(view->picker(), nullptr);
    // The tab records no dictionary, yet the source is not "easton" as in the larger database: the
    // one dictionary present is taken.
    EXPECT_EQ(view->source(), "smith");
    EXPECT_EQ(headwords(*view), (QStringList{"Abel"}));
}

// No dictionary database: no picker, no list, nothing opens.
struct NoDictionaryTest : DictionaryTest {
    // The empty body is the point: no database file is written, while the rest of the setup runs
    // as usual.
    void buildDictionaries() override {}
};

TEST_F(NoDictionaryTest, EastonAndTheEmptyState) {
    // The slug is one that opens in the full database, so the empty state comes from the lack of a
    // database and not from an unknown slug.
    DictionaryTabView* view = showTab(QString("abel"));
    EXPECT_EQ(view->source(), "easton");
    EXPECT_EQ(view->picker(), nullptr);
    EXPECT_TRUE(view->entries().isEmpty());
    EXPECT_FALSE(view->selected().has_value());
    EXPECT_FALSE(view->showsEntry());
    const corpus::DictionaryEntry entry{1, "easton", "abel", "Abel", "Breath."};
    // With no database to give the source's name, the citation falls back to the plain word
    // "Dictionary".
    EXPECT_EQ(view->citeEntry(entry), "> [!cite] Dictionary on Abel\n> Breath.");
}

}  // namespace
}  // namespace panestest
