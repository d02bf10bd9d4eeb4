// The scripture tab's state in its descriptor (position, focus, sync, scroll) and the chapter
// steps beside it, as tables on the fixture reader.
#include "DeskFixture.h"
#include "corpus/Canon.h"
#include "desk/ScriptureTabState.h"

#include <QJsonDocument>
#include <cmath>

namespace desktest {
namespace {

using corpus::ChapterRef;
using State = desk::ScriptureTabState;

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
    } scrolls[] = {{"43.3:1208", {43, 3}, 1208},
                   {"43.3:1208", {43, 4}, std::nullopt},
                   {"43.3:", {43, 3}, std::nullopt},
                   {"43.3:12:5", {43, 3}, std::nullopt},
                   {"43.3:-7", {43, 3}, -7},
                   {"::43.3::9", {43, 3}, 9},
                   {"43.3:1e3", {43, 3}, std::nullopt},
                   {"043.3:9", {43, 3}, std::nullopt},
                   {"+43.3:9", {43, 3}, std::nullopt}};
    for (const Scroll& s : scrolls)
        EXPECT_EQ(State::savedScrollOffset(scripture({}, {{"scroll", s.stored}}), s.chapter), s.offset)
            << s.stored.toStdString();
    EXPECT_EQ(State::scrollText(*State::scrollAt({43, 3}, 1208.9)), "43.3:1208");
    EXPECT_EQ(State::scrollText(*State::scrollAt({43, 3}, -7.5)), "43.3:-7");
    EXPECT_EQ(State::scrollAt({43, 3}, std::nan("")), std::nullopt);
    EXPECT_EQ(State::scrollAt({43, 3}, 1e19), std::nullopt);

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

// The typed state reads every stored form, and writes back only what was edited: a state read and
// written unchanged is the stored one, key for key, also with keys of no field and values that read
// as nothing.
TEST(ScriptureTabStateCodec, DecodesStoredStatesAndEncodesOnlyEdits) {
    using Map = QMap<QString, QString>;
    struct Case {
        Map stored;
        State state;
    } cases[] = {
        {{}, {}},
        {{{"top", "43003016"}, {"scroll", "43.3:1208"}, {"sync", "0"}},
         {43003016, State::Scroll{{43, 3}, 1208}, false}},
        {{{"top", "70001001"}, {"scroll", "43.3"}, {"sync", ""}}, {}},
        {{{"top", "+43003016"}, {"sync", "1"}, {"other", "kept"}}, {43003016, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.keys().join(',').toStdString());
        EXPECT_EQ(State::decode(c.stored), c.state);
        EXPECT_EQ(State::decode(c.stored).encode(c.stored), c.stored);
        EXPECT_EQ(State::decode(c.state.encode()), c.state);
        EXPECT_EQ(State::decode(c.state.encode(c.stored)), c.state);
    }
    // An edit writes its field and leaves the others as stored.
    const Map stored{{"top", "+43003016"}, {"scroll", "::43.3::9"}, {"other", "kept"}};
    State edited = State::decode(stored);
    edited.top = 43003017;
    EXPECT_EQ(edited.encode(stored), (Map{{"top", "43003017"}, {"scroll", "::43.3::9"}, {"other", "kept"}}));
    edited.sync = false;
    edited.scroll.reset();
    EXPECT_EQ(State::decode(edited.encode(stored)), edited);
}

// A desk saved before the state was typed: its scripture tab reads as it did.
TEST(ScriptureTabStateCodec, ReadsATabOfASavedLayout) {
    const QByteArray saved = R"({"id": "6B1F0D3E-9C1A-4D2E-8F3B-0A1B2C3D4E5F", "kind": "scripture",
        "resourceID": "kjv", "position": "43003001",
        "state": {"top": "43003016", "scroll": "43.3:1208", "sync": "0"}})";
    const TabDescriptor tab = TabDescriptor::fromJson(QJsonDocument::fromJson(saved).object());
    EXPECT_EQ(State::decode(tab.state), (State{43003016, State::Scroll{{43, 3}, 1208}, false}));
    EXPECT_EQ(State::savedScrollOffset(tab, {43, 3}), 1208);
    EXPECT_FALSE(State::syncEnabled(tab));
    EXPECT_EQ(TabDescriptor::fromJson(tab.toJson()), tab);
}

}  // namespace
}  // namespace desktest
