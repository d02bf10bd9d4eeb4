// The verse insert sheet on the real scripture database.
#include "VaultKit/BookTable.h"
#include "app/notes/VerseInsertPanel.h"
#include "corpus/KJVStore.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using app::VerseInsertPanel;

namespace {
struct VerseInsertTest : ::testing::Test {
    std::unique_ptr<corpus::KJVStore> kjv;
    QStringList inserted;
    void SetUp() override {
        const QString path = testsupport::resourcesDir() + "/kjv_core.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(path);
        VaultKit::BookTable::shared();
        kjv = std::make_unique<corpus::KJVStore>(path);
    }
    // The callback writes to the fixture's list, so blocks from several sheets in one test gather
    // in the same place, and the sheet must not outlive the fixture.
    std::unique_ptr<VerseInsertPanel> sheet() {
        auto panel = std::make_unique<VerseInsertPanel>(
            *kjv, [this](const QString& block) { inserted.append(block); });
        panel->show();
        return panel;
    }
};
}  // namespace

TEST_F(VerseInsertTest, PassagesLabelsAndProblems) {
    auto panel = sheet();
    EXPECT_EQ(panel->shownMessage(), "Type a reference to see the passage.");
    EXPECT_EQ(panel->footer(), " ");
    EXPECT_FALSE(panel->insertButton()->isEnabled());

    panel->setQuery("John 8:12");
    EXPECT_EQ(panel->label(), "John 8:12");
    EXPECT_EQ(panel->lines().size(), 1);
    EXPECT_EQ(panel->footer(), "1 verse · inserted as a quoted block");

    // The label comes from the parsed passage and not from the typed text: outer spaces go and
    // "jn" becomes "John".
    panel->setQuery(" jn 8:12-14 ");
    EXPECT_EQ(panel->label(), "John 8:12-14");
    ASSERT_EQ(panel->lines().size(), 3);
    EXPECT_EQ(panel->lines()[0].number, 12);
    EXPECT_EQ(panel->footer(), "3 verses · inserted as a quoted block");

    // John 3 ends at verse 36, so the passage runs over into the next chapter and the numbers
    // start again: 36, 1, 2.
    panel->setQuery("John 3:36-4:2");
    EXPECT_EQ(panel->label(), "John 3:36-4:2");
    QList<int> numbers;
    for (const auto& line : panel->lines()) numbers.append(line.number);
    EXPECT_EQ(numbers, QList<int>({36, 1, 2}));

    // A whole chapter is accepted when it fits the limit of 40: John 3 has 36 verses. Adding the
    // 54 of John 4 makes 90, which is refused.
    panel->setQuery("John 3");
    EXPECT_EQ(panel->label(), "John 3:1-36");
    EXPECT_EQ(panel->lines().size(), 36);
    panel->setQuery("John 3-4");
    EXPECT_EQ(panel->problem(), "90 verses — insert a shorter passage (up to 40).");
    EXPECT_FALSE(panel->insertButton()->isEnabled());
    panel->setQuery("John 99:1");
    EXPECT_EQ(panel->problem(), "No such verse.");
    // Unlike a well-formed reference to a verse that does not exist, an unknown book, a backward
    // range or a list of verses reports no problem and brings back the opening prompt.
    for (const char* text : {"Foo 1:1", "John 3:16-10", "John 3:16, 18"}) {
        panel->setQuery(text);
        EXPECT_FALSE(panel->problem().has_value()) << text;
        EXPECT_EQ(panel->shownMessage(), "Type a reference to see the passage.") << text;
        EXPECT_FALSE(panel->insertButton()->isEnabled()) << text;
    }
    // A valid passage goes in first, so that clearing the field has a message and an enabled
    // button to reset.
    panel->setQuery("John 8:12");
    panel->setQuery("");
    EXPECT_EQ(panel->shownMessage(), "Type a reference to see the passage.");
    EXPECT_FALSE(panel->insertButton()->isEnabled());
}

TEST_F(VerseInsertTest, InsertsOnlyAPassageAndCloses) {
    auto panel = sheet();
    // Return on an empty field must insert nothing; Escape then closes the sheet.
    QTest::keyClick(panel->field(), Qt::Key_Return);
    QTest::keyClick(panel->field(), Qt::Key_Escape);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_FALSE(panel->isVisible());

    panel = sheet();
    QTest::keyClicks(panel->field(), "jn 8:12-13");
    QTest::keyClick(panel->field(), Qt::Key_Return);
    ASSERT_EQ(inserted.size(), 1);
    // The block opens with a callout line holding the full reference, and the verse follows as a
    // quoted line with its number between carets.
    EXPECT_TRUE(inserted[0].startsWith("> [!verse] John 8:12-13\n> ^12^ Then spake Jesus"))
        << inserted[0].toStdString();
    EXPECT_FALSE(panel->isVisible());
}
