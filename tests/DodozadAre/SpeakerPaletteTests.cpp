/*
 * Checks which colour a speaker gets in a given scene of a chapter. Most tests build a Chapter
 * with withSpeakers, construct a SpeakerPalette from it and query color() by name and scene index.
 * Reserved speakers get fixed colours, while the others take rotation colours in order of first
 * appearance. The last test calls assignColors directly with its own names and alias map.
 */
#include "DodozadAre/SpeakerPalette.h"
#include "DodozadAre/Tokens.h"

#include <gtest/gtest.h>

using namespace DodozadAre;
using dialogue_format::Chapter;
using dialogue_format::Speaker;

namespace {

// With scenes left empty, the listed speakers are looked up in scene 0, in list order.
Chapter withSpeakers(const QList<Speaker>& speakers, const QList<QStringList>& scenes = {}) {
    Chapter chapter;
    chapter.book = "John";
    chapter.speakers = speakers;
    chapter.scenes = scenes;
    return chapter;
}

// Returns a reference, so it relies on the rotation list outliving the call; i must be from 0 to
// 5.
const DynamicColor& rot(int i) { return Tokens::speakerRotation()[i]; }
DynamicColor reserved(const char* key) { return Tokens::reservedSpeakers()[key]; }

}  // namespace

TEST(SpeakerPalette, ColoursByNameOrder) {
    struct Case {
        const char* name;
        Chapter chapter;
        struct Expect {
            QString name;
            std::int64_t scene;
            DynamicColor color;
        };
        QList<Expect> expected;
    };
    // Reserved speakers use up no rotation step: Nicodemus still gets colour 0 after Jesus. Alias
    // matching is case sensitive, so "The Lord" counts as ordinary. With six colours, the seventh
    // speaker "g" wraps from index 6 to 0. In the last case the scenes give the order b, c, a, and
    // "a" is gray in scene 0 because it does not appear there.
    const Case cases[] = {
        {"jesus_then_two_ordinary_speakers",
         withSpeakers({{"Jesus", std::nullopt}, {"Nicodemus", std::nullopt}, {"John", std::nullopt}}),
         {{"Jesus", 0, reserved("christ")}, {"Nicodemus", 0, rot(0)}, {"John", 0, rot(1)}}},
        {"lord_god_reserved_under_any_name",
         withSpeakers({{"God", Speaker::Reserved::lordGod}, {"Adam", std::nullopt}}),
         {{"God", 0, reserved("lord_god")}, {"Adam", 0, rot(0)}}},
        {"aliases_without_a_reserved_mark",
         withSpeakers(
             {{"The LORD", std::nullopt}, {"The Lord", std::nullopt}, {"Jesus Christ", std::nullopt}}),
         {{"The LORD", 0, reserved("lord_god")},
          {"The Lord", 0, rot(0)},
          {"Jesus Christ", 0, reserved("christ")}}},
        {"a_reserved_mark_overrides_an_alias",
         withSpeakers({{"Jesus", Speaker::Reserved::spirit}}),
         {{"Jesus", 0, reserved("spirit")}}},
        {"seventh_ordinary_speaker_reuses_the_first_colour",
         withSpeakers({{"a", std::nullopt},
                       {"b", std::nullopt},
                       {"c", std::nullopt},
                       {"d", std::nullopt},
                       {"e", std::nullopt},
                       {"f", std::nullopt},
                       {"g", std::nullopt}}),
         {{"a", 0, rot(0)}, {"f", 0, rot(5)}, {"g", 0, rot(0)}}},
        {"rotation_follows_scene_order_not_speaker_order",
         withSpeakers({{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt}}, {{"b", "c"}, {"a"}}),
         {{"b", 0, rot(0)}, {"c", 0, rot(1)}, {"a", 1, rot(2)}, {"a", 0, Tokens::standardGray()}}},
    };
    for (const Case& c : cases) {
        const SpeakerPalette palette(c.chapter);
        for (const auto& e : c.expected)
            EXPECT_EQ(palette.color(e.name, e.scene), e.color) << c.name << ": " << e.name.toStdString();
    }
}

TEST(SpeakerPalette, ScenesKeepOneColourAndAnswerGrayForOthers) {
    // Mary appears first and takes colour 0, then Peter 1 and Thomas 2, although Peter leads the
    // speaker list.
    const Chapter chapter =
        withSpeakers({{"Peter", std::nullopt}, {"Mary", std::nullopt}, {"Thomas", std::nullopt}},
                     {{"Mary"}, {"Peter", "Mary"}, {"Thomas"}, {"Peter"}});
    const SpeakerPalette palette(chapter);
    ASSERT_EQ(palette.byScene().size(), 4);
    EXPECT_EQ(palette.color("Mary", 0), rot(0));
    EXPECT_EQ(palette.color("Peter", 1), rot(1));
    // Peter keeps his colour on returning in scene 3, yet is gray in scene 2, where he is absent.
    EXPECT_EQ(palette.color("Peter", 3), rot(1));
    EXPECT_EQ(palette.color("Peter", 2), Tokens::standardGray());
    EXPECT_EQ(palette.color("Thomas", 2), rot(2));
    // Out of range scenes answer from scene 0.
    for (std::int64_t scene : {std::int64_t(-1), std::int64_t(4), std::int64_t(1) << 40})
        EXPECT_EQ(palette.color("Mary", scene), rot(0));
    EXPECT_EQ(palette.color("Nobody", 1), Tokens::standardGray());
}

TEST(SpeakerPalette, ChapterWithoutSpeakersOrScenesIsGray) {
    const SpeakerPalette palette(withSpeakers({}));
    // A reserved name alone is not enough: Jesus is gray unless the chapter lists him.
    EXPECT_EQ(palette.color("Jesus", 0), Tokens::standardGray());
    EXPECT_EQ(palette.color("", 5), Tokens::standardGray());
}

TEST(SpeakerPalette, RotationSkipsOnlyUsedColours) {
    // Rotation colours are never marked used, so the search only skips a reserved colour that
    // equals a rotating one; a rotation fully taken hands out the colour where the search began.
    const QHash<QString, QString> alias = {{"x", "christ"}};
    // "a" takes colour 0, "x" gets its reserved colour without advancing the rotation, and "b"
    // takes colour 1.
    const auto colors = SpeakerPalette::assignColors({"a", "x", "b"}, alias);
    EXPECT_EQ(colors["x"], reserved("christ"));
    EXPECT_EQ(colors["a"], rot(0));
    EXPECT_EQ(colors["b"], rot(1));
    // An alias to a key with no reserved colour leaves the speaker ordinary, so "x" starts the
    // rotation.
    const auto none = SpeakerPalette::assignColors({"x"}, {{"x", "unknown_key"}});
    EXPECT_EQ(none["x"], rot(0));
}
