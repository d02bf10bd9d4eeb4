// The scripture tab's state in its descriptor (position, focus, sync, scroll) and the chapter
// steps beside it, as tables on the fixture reader.
#include "DeskFixture.h"
#include "corpus/Canon.h"
#include "desk/ScriptureTabState.h"

#include <cmath>

namespace desktest {
namespace {

using corpus::ChapterRef;
namespace State = desk::ScriptureTabState;

TabDescriptor scripture(std::optional<QString> position, QMap<QString, QString> state = {}) {
    return TabDescriptor::make(TabKind::scripture, {}, std::move(position), std::move(state));
}

TEST_F(DeskTest, ScriptureTabChoices) {
    reader->setBookNum(43);
    reader->setChapterNum(3);
    struct Case {
        std::optional<QString> position;
        ChapterRef chapter;
        std::optional<std::int64_t> focus;
    } cases[] = {
        {"45001017", {45, 1}, 45001017},       {"45001001", {45, 1}, std::nullopt},
        {"45000000", {45, 1}, std::nullopt},   {"+43003016", {43, 3}, 43003016},
        {"abc", {43, 3}, std::nullopt},        {"", {43, 3}, std::nullopt},
        {std::nullopt, {43, 3}, std::nullopt}, {"45 001017", {43, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        const TabDescriptor t = scripture(c.position);
        EXPECT_EQ(State::chapter(t, *reader), c.chapter) << c.position.value_or("none").toStdString();
        EXPECT_EQ(State::focusVerseID(t), c.focus) << c.position.value_or("none").toStdString();
    }

    for (const auto& [state, on] : QList<std::pair<QMap<QString, QString>, bool>>{
             {{}, true}, {{{"sync", ""}}, true}, {{{"sync", "1"}}, true}, {{{"sync", "0"}}, false}})
        EXPECT_EQ(State::syncEnabled(scripture({}, state)), on);

    struct Scroll {
        QString stored;
        ChapterRef chapter;
        std::optional<double> offset;
    } scrolls[] = {{"43.3:1208", {43, 3}, 1208},       {"43.3:1208", {43, 4}, std::nullopt},
                   {"43.3:", {43, 3}, std::nullopt},   {"43.3:12:5", {43, 3}, std::nullopt},
                   {"43.3:-7", {43, 3}, -7},           {"::43.3::9", {43, 3}, 9},
                   {"43.3:1e3", {43, 3}, std::nullopt}};
    for (const Scroll& s : scrolls)
        EXPECT_EQ(State::savedScrollOffset(scripture({}, {{"scroll", s.stored}}), s.chapter), s.offset)
            << s.stored.toStdString();
    EXPECT_EQ(State::scrollValue({43, 3}, 1208.9), "43.3:1208");
    EXPECT_EQ(State::scrollValue({43, 3}, -7.5), "43.3:-7");
    EXPECT_EQ(State::scrollValue({43, 3}, std::nan("")), std::nullopt);
    EXPECT_EQ(State::scrollValue({43, 3}, 1e19), std::nullopt);

    // The chapter links beside the text, on the fixture's books (Genesis has 50 chapters).
    const corpus::Canon& canon = reader->canon();
    EXPECT_EQ(canon.adjacentChapter({1, 1}, -1), std::nullopt);
    EXPECT_EQ(canon.adjacentChapter({1, 50}, +1), (ChapterRef{2, 1}));
    EXPECT_EQ(canon.adjacentChapter({2, 1}, -1), (ChapterRef{1, 50}));
    EXPECT_EQ(canon.adjacentChapter({66, 22}, +1), std::nullopt);
}

TEST_F(DeskTest, PassageStudyTakesAnyTabsPositionElseTheReader) {
    reader->setBookNum(45);
    reader->setChapterNum(1);
    const TabDescriptor commentary = TabDescriptor::make(TabKind::commentary, {}, QString("19023001"));
    EXPECT_EQ(State::chapter(std::optional(commentary), *reader), (ChapterRef{19, 23}));
    EXPECT_EQ(State::chapter(std::nullopt, *reader), (ChapterRef{45, 1}));
}

}  // namespace
}  // namespace desktest
