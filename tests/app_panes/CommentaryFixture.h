/*
 * Prepares the data and the helpers that the commentary tests share. SetUp writes the extra rows
 * into the commentary and scripture databases first and then builds a new reader and store
 * registry, so both work on finished files. A test shows a pane, takes its view through body(),
 * moves the controller's visible verse or clicks, and reads the result from the view or, through
 * state(), from the controller's layout.
 */
#pragma once
// The commentary tab's bench: the pane fixture plus a commentary database with six commentators,
// notes on Romans 1 (an introduction, 1–3, 7–9, 16–17) and a note of each on Romans 1:17.
#include "PanesFixture.h"
#include "app/commentary/CommentaryTabView.h"
#include "app/commentary/CompareCommentaryView.h"

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace panestest {

// Columns of an entry run id, source, book, chapter, first verse, last verse, text. Entry 100 has
// chapter 0, which makes it the introduction to the book. SQLite's printf('%.*c', 2400, 'x')
// repeats the letter 2400 times, so Henry's notes are tall enough that a small pane has to scroll.
inline const char* kExtraCommentary = R"SQL(
INSERT INTO sources VALUES
 ('ntonly', 'New Testament Notes', 'NT Notes', NULL, 'nt', 4),
 ('partial', 'Selected Studies', 'Studies', NULL, 'partial', 5),
 ('gill', 'Gill''s Exposition', 'Gill', NULL, '', 6);
INSERT INTO entries VALUES
 (100, 'mhcc', 45, 0, 0, 0, 'The epistle to the Romans sets out the gospel of grace.'),
 (101, 'mhcc', 45, 1, 1, 3, 'Paul a servant. ' || printf('%.*c', 2400, 'x')),
 (102, 'mhcc', 45, 1, 7, 9, 'To all that be in Rome. ' || printf('%.*c', 2400, 'y')),
 (103, 'mhcc', 45, 1, 16, 17, 'The gospel is the power of God unto salvation; see John 3:16. ' || printf('%.*c', 2400, 'z')),
 (104, 'scofield', 45, 1, 17, 17, 'Righteousness of God: by [faith](verse://45001017) alone, **grace** for ever.'),
 (105, 'tdavid', 45, 1, 17, 17, 'Graces and graceless men, not disgrace.'),
 (106, 'ntonly', 45, 1, 17, 17, 'The just shall live by faith.'),
 (107, 'partial', 45, 1, 17, 17, 'Faith from first to last.'),
 (108, 'gill', 45, 1, 17, 17, 'Therein is revealed, from faith to faith.'),
 (109, 'partial', 45, 2, 1, 1, 'Thou art inexcusable.'),
 (110, 'mhcc', 45, 2, 1, 3, 'Judging others.');
)SQL";

// A verse ID is book × 1,000,000 + chapter × 1,000 + verse: 45, 5, 1 gives 45005001. The recursive
// query counts from 1 to 25 and so fills Romans 4.
inline const char* kMoreScripture = R"SQL(
INSERT INTO verses WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 25)
 SELECT 45004000 + v, 45, 4, v, 'Verse ' || v FROM n;
INSERT INTO verses VALUES (45005001, 45, 5, 1, 'Therefore being justified by faith.'),
 (45016027, 45, 16, 27, 'To God only wise, be glory through Jesus Christ for ever. Amen.'),
 (45002001, 45, 2, 1, 'Therefore thou art inexcusable, O man.');
)SQL";

// Clicks the link whose href is exactly `href` in a shown text browser, as the reader does: a press
// and a release on the link's text. False when the text holds no such link.
inline bool clickLink(QTextBrowser* browser, const QString& href) {
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href) continue;
            QTextCursor cursor(browser->document());
            // The middle of the fragment is well inside the link; at its edge the point could fall
            // on the neighbouring text.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            // Taken after the scroll, since the rectangle is in viewport coordinates and moves
            // with the text.
            const QPoint at = browser->cursorRect(cursor).center();
            // Also false when the link exists but the computed point does not hit it, so a click
            // never lands elsewhere unnoticed.
            if (browser->anchorAt(at) != href) return false;
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    return false;
}

struct CommentaryTest : PanesTest {
    void SetUp() override {
        // Must come first: the steps below use the resources folder of the base fixture.
        PanesTest::SetUp();
        const QString path = resources.path() + "/commentary.sqlite";
        testsupport::buildDatabase(path, "commentary.sql");
        testsupport::runSQL(path, kExtraCommentary);
        testsupport::runSQL(resources.path() + "/kjv_core.sqlite", kMoreScripture);
        reader = std::make_unique<desk::ReaderModel>(resources.path() + "/kjv_core.sqlite", chaptersFolder(),
                                                     settings(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    // Null when the pane shows a body of another type.
    app::CommentaryTabView* body(const Pane& p) {
        return qobject_cast<app::CommentaryTabView*>(view(p)->body());
    }
    // Runs the deferred scrolls of a sync.
    void runScrolls() {
        // Several turns, because a deferred step may queue another one for a later turn.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // The Pane a test holds is a copy that does not follow edits. This finds the live one by ID
    // and falls back to the copy when the layout no longer has it.
    Pane current(const Pane& p) const {
        for (const Pane& q : controller->layout().panes())
            if (q.id == p.id) return q;
        return p;
    }
    // Needs a pane with an active tab. A key that is not set reads as an empty string.
    QString state(const Pane& p, const QString& key) const {
        const Pane q = current(p);
        return q.activeTabDescriptor()->state.value(key);
    }
};

}  // namespace panestest
