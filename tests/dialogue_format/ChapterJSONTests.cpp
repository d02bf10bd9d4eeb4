/*
 * Tests the chapter JSON codec from both ends: decoding through the throwing decode and the
 * optional-returning tryDecode, encoding through encode and toJsonObject. Many decode tests start
 * from one smallest valid object, change a single member with the helpers, turn the result into
 * compact JSON bytes and see whether it decodes, so that a refusal can be put down to that one
 * change. The encoding tests go the other way, from a Chapter value to JSON, and the round-trip
 * test joins the two directions. The helpers work on copies, so the tests share no state and can
 * run in any order.
 */
#include "dialogue_format/ChapterJSON.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <limits>

using namespace dialogue_format;

namespace {

// The smallest file the format allows: the five required keys.
QJsonObject minimalObject() {
    // The refusal cases build on this object, so it must itself stay decodable: if it were
    // refused, they would pass for the wrong reason. The subtitle is written as an empty string
    // because a display without that key is refused.
    return QJsonObject{
        {"schemaVersion", 1},
        {"book", "Ruth"},
        {"chapter", 1},
        {"display",
         QJsonObject{
             {"bookTitle", "Ruth"}, {"chapterDisplay", "I"}, {"subtitle", ""}, {"runningHead", "RUTH 1"}}},
        {"blocks", QJsonArray{QJsonObject{{"v", 1}, {"kind", "narr"}, {"text", "Now it came to pass"}}}},
    };
}

// Going through real JSON text means the decoder gets bytes to parse, just as it would from a
// file, rather than a ready-made object.
QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The object is taken by value, so the caller's copy is untouched. Because insert replaces a value
// already under the key, the helper serves both to add an optional member and to spoil a required
// one: "book" with 8 gives the Ruth object with a number for its book.
QJsonObject withMember(QJsonObject o, const QString& key, const QJsonValue& value) {
    o.insert(key, value);
    return o;
}

// Replaces the whole array, so the given block sits at index 0. Tests read blocks[0] for that
// reason, and an error path starts with the same index.
QJsonObject withBlock(const QJsonObject& block) {
    return withMember(minimalObject(), "blocks", QJsonArray{block});
}

// The name is fixed and valid, so acceptance hangs on the reserved value alone. Passing null
// writes a null member; it does not leave the key out.
QJsonObject speakerWith(const QJsonValue& reserved) {
    return withMember(minimalObject(), "speakers",
                      QJsonArray{QJsonObject{{"name", "The LORD"}, {"reserved", reserved}}});
}

// The vv string stays "7–26" whatever verses holds. A case such as [3, 4] must still decode, which
// shows that the decoder does not compare the two.
QJsonObject conversationWith(const QJsonValue& verses) {
    return withMember(minimalObject(), "conversations",
                      QJsonArray{QJsonObject{
                          {"letter", "a"}, {"label", "At the well"}, {"vv", "7–26"}, {"verses", verses}}});
}

// A chapter with every field of every record set, for round trips.
Chapter fullChapter() {
    // A field left at its default here could be dropped by the codec and still compare equal after
    // a round trip. When a record gains a field, give it a value here that differs from the
    // default.
    Chapter c;
    c.schemaVersion = 1;
    c.book = "Song of Solomon";
    c.chapter = 1;
    c.display = {"Song of Solomon", "I", "The song of songs", "SONG OF SOLOMON 1"};
    // Covers the three reserved values and a speaker with none. The encoding test reads entries 1
    // and 3 by position, so keep the order.
    c.speakers = {{"Jesus", Speaker::Reserved::christ},
                  {"The LORD God", Speaker::Reserved::lordGod},
                  {"The Spirit", Speaker::Reserved::spirit},
                  {"The bride", std::nullopt}};
    // The second scene is empty on purpose: it must come back as an empty list in its place, or
    // the later indexes would shift.
    c.scenes = {{"Jesus", "The bride"}, {}};
    // Verse -3 points at scene 7 although there are two scenes. The codec carries such references
    // through unchanged; range checks belong to Chapter::validate.
    c.sceneOf = {{1, 0}, {2, 1}, {-3, 7}};
    c.profiles = {{"sol", "solomon_2762", "Solomon", "king", Profile::Kind::person},
                  {"eng", "engedi_1", "En-gedi", "an oasis", Profile::Kind::place}};
    // Verse 15 maps to an empty list, which has to survive as an entry and not vanish as if the
    // verse had no key.
    c.verseProfiles = {{1, {"sol"}}, {14, {"eng", "sol"}}, {15, {}}};
    c.conversations = {{"a", "Bride and beloved", "2–17", 2, 17}};
    c.convOf = {{2, "a"}, {3, "a"}};
    Block everything;
    everything.v = 2;
    everything.kind = BlockKind::list;
    everything.sp = "The bride";
    everything.to = "The beloved";
    everything.voice = "bride";
    // False is a value of its own here. An encoder that wrote flags only when true would lose
    // christ and paren, and the decoded block would hold absent fields instead.
    everything.christ = false;
    everything.standalone = true;
    // The largest 64-bit value cannot be held exactly in a double, so this fails if the number
    // passes through floating point on its way out or back.
    everything.unit = std::numeric_limits<std::int64_t>::max();
    everything.conn = "Let";
    everything.paren = false;
    everything.item = "first";
    // The quotation marks need escaping in JSON and the æ takes more than one byte in UTF-8. The
    // phrase does not occur in the text, which validation would report for a list block but
    // decoding lets pass.
    everything.em = QStringList{"kiss", "\"quoted\" \u00e6"};
    everything.text = "Let him kiss me";
    everything.lines = QList<PoeticLine>{{"Let him kiss me:", 0},
                                         {"for thy love", std::numeric_limits<std::int64_t>::min()}};
    Block bare;
    bare.v = 3;
    bare.kind = BlockKind::poetry;
    // A list that is present but empty differs from an absent one, so it must be written out and
    // read back as present.
    bare.lines = QList<PoeticLine>{};
    c.blocks = {everything, bare};
    return c;
}

}  // namespace

TEST(ChapterJSON, MinimalFileDecodesWithEveryOtherCollectionEmpty) {
    const Chapter c = ChapterJSON::decode(bytes(minimalObject()));
    EXPECT_EQ(c.schemaVersion, 1);
    EXPECT_EQ(c.book, "Ruth");
    EXPECT_EQ(c.chapter, 1);
    // The empty subtitle is accepted and kept; it is leaving the key out that makes a file fail.
    EXPECT_EQ(c.display, (Display{"Ruth", "I", "", "RUTH 1"}));
    EXPECT_TRUE(c.speakers.isEmpty());
    EXPECT_TRUE(c.scenes.isEmpty());
    EXPECT_TRUE(c.sceneOf.isEmpty());
    EXPECT_TRUE(c.profiles.isEmpty());
    EXPECT_TRUE(c.verseProfiles.isEmpty());
    EXPECT_TRUE(c.conversations.isEmpty());
    EXPECT_TRUE(c.convOf.isEmpty());
    // Stops the test here if the size is wrong, because first() may not be called on an empty
    // list.
    ASSERT_EQ(c.blocks.size(), 1);
    // Only v, kind and text: every optional field stays absent.
    Block expected;
    expected.v = 1;
    expected.kind = BlockKind::narr;
    expected.text = "Now it came to pass";
    // Comparing whole blocks also catches an optional that was filled by mistake: christ set to
    // false, for instance, is not equal to christ left absent.
    EXPECT_EQ(c.blocks.first(), expected);
}

// Null counts as absent for the seven optional collections, while a required member refuses null
// just as it refuses being left out. The leniency stops at the member itself: a null inside a
// collection, such as a speaker entry, still fails.
TEST(ChapterJSON, NullAndMissingMembersAtTheTopLevel) {
    struct Case {
        const char* name;
        QJsonObject object;
        bool decodes;
    };
    QJsonObject noBlocks = minimalObject();
    noBlocks.remove("blocks");
    QJsonObject noDisplay = minimalObject();
    noDisplay.remove("display");
    QJsonObject noSubtitle = minimalObject();
    // toObject gives a copy, so the shortened display has to be inserted again, or the subtitle
    // would still be in the object under test.
    QJsonObject display = noSubtitle.value("display").toObject();
    display.remove("subtitle");
    noSubtitle.insert("display", display);
    // The two chapter cases fail for different reasons: 1.5 has a fraction, while 1e19 is whole
    // but lies above the 64-bit maximum of about 9.22e18.
    const QList<Case> cases{
        {"speakers null", withMember(minimalObject(), "speakers", QJsonValue::Null), true},
        {"scenes null", withMember(minimalObject(), "scenes", QJsonValue::Null), true},
        {"sceneOf null", withMember(minimalObject(), "sceneOf", QJsonValue::Null), true},
        {"profiles null", withMember(minimalObject(), "profiles", QJsonValue::Null), true},
        {"verseProfiles null", withMember(minimalObject(), "verseProfiles", QJsonValue::Null), true},
        {"conversations null", withMember(minimalObject(), "conversations", QJsonValue::Null), true},
        {"convOf null", withMember(minimalObject(), "convOf", QJsonValue::Null), true},
        {"unknown keys ignored", withMember(minimalObject(), "extra", QJsonObject{{"x", 1}}), true},
        {"blocks null", withMember(minimalObject(), "blocks", QJsonValue::Null), false},
        {"blocks missing", noBlocks, false},
        {"blocks not an array", withMember(minimalObject(), "blocks", QJsonObject{}), false},
        {"display missing", noDisplay, false},
        {"display subtitle missing", noSubtitle, false},
        {"book null", withMember(minimalObject(), "book", QJsonValue::Null), false},
        {"book a number", withMember(minimalObject(), "book", 8), false},
        {"schemaVersion a string", withMember(minimalObject(), "schemaVersion", "1"), false},
        {"chapter fractional", withMember(minimalObject(), "chapter", 1.5), false},
        {"chapter too large", withMember(minimalObject(), "chapter", 1e19), false},
        {"speakers an object", withMember(minimalObject(), "speakers", QJsonObject{}), false},
        {"speaker entry null", withMember(minimalObject(), "speakers", QJsonArray{QJsonValue::Null}), false},
        {"scene holding null",
         withMember(minimalObject(), "scenes", QJsonArray{QJsonArray{QJsonValue::Null}}), false},
        {"verseProfiles value null",
         withMember(minimalObject(), "verseProfiles", QJsonObject{{"1", QJsonValue::Null}}), false},
    };
    for (const Case& c : cases) {
        QString error;
        const auto chapter = ChapterJSON::tryDecode(bytes(c.object), &error);
        EXPECT_EQ(chapter.has_value(), c.decodes) << c.name << ": " << error.toStdString();
        // A refusal must also explain itself through the error argument. For files that decode,
        // the content of that string is left unchecked.
        if (!c.decodes) {
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
    // The loop sees only whether decoding succeeds; this checks that a null collection really
    // comes out empty.
    EXPECT_TRUE(ChapterJSON::decode(bytes(withMember(minimalObject(), "speakers", QJsonValue::Null)))
                    .speakers.isEmpty());
}

// Matching is exact, including case, and uses the JSON spelling rather than the C++ one:
// "lord_god" is read as lordGod, but "lordGod" in a file is refused.
TEST(ChapterJSON, EnumerationsAcceptOnlyTheirRawValues) {
    struct Case {
        QJsonObject object;
        std::function<bool(const Chapter&)> check;  // null: the file must fail
    };
    // A profile without a kind is read as a person, yet an unknown kind such as "city" fails
    // instead of falling back to that default. The short member has no default, so leaving it out
    // is an error.
    const QList<Case> cases{
        {speakerWith("lord_god"),
         [](const Chapter& c) { return c.speakers[0].reserved == Speaker::Reserved::lordGod; }},
        {speakerWith("christ"),
         [](const Chapter& c) { return c.speakers[0].reserved == Speaker::Reserved::christ; }},
        {speakerWith("spirit"),
         [](const Chapter& c) { return c.speakers[0].reserved == Speaker::Reserved::spirit; }},
        {speakerWith(QJsonValue::Null), [](const Chapter& c) { return !c.speakers[0].reserved.has_value(); }},
        {speakerWith("lordGod"), nullptr},
        {speakerWith("Christ"), nullptr},
        {speakerWith("lord god"), nullptr},
        {speakerWith(1), nullptr},
        {withBlock({{"v", 1}, {"kind", "Narr"}, {"text", "x"}}), nullptr},
        {withBlock({{"v", 1}, {"kind", "narration"}, {"text", "x"}}), nullptr},
        {withBlock({{"v", 1}, {"kind", "list"}, {"text", "x"}}),
         [](const Chapter& c) { return c.blocks[0].kind == BlockKind::list; }},
        {withMember(minimalObject(), "profiles",
                    QJsonArray{QJsonObject{{"key", "k"}, {"id", "i"}, {"name", "n"}, {"short", "s"}}}),
         [](const Chapter& c) { return c.profiles[0].kind == Profile::Kind::person; }},
        {withMember(minimalObject(), "profiles",
                    QJsonArray{QJsonObject{
                        {"key", "k"}, {"id", "i"}, {"name", "n"}, {"short", "s"}, {"kind", "place"}}}),
         [](const Chapter& c) { return c.profiles[0].kind == Profile::Kind::place; }},
        {withMember(minimalObject(), "profiles",
                    QJsonArray{QJsonObject{
                        {"key", "k"}, {"id", "i"}, {"name", "n"}, {"short", "s"}, {"kind", "city"}}}),
         nullptr},
        {withMember(minimalObject(), "profiles",
                    QJsonArray{QJsonObject{{"key", "k"}, {"id", "i"}, {"name", "n"}}}),
         nullptr},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto chapter = ChapterJSON::tryDecode(bytes(cases[i].object));
        // A std::function built from nullptr is empty and tests as false, so the check also serves
        // as the flag for an expected refusal.
        if (!cases[i].check) {
            EXPECT_FALSE(chapter.has_value()) << "case " << i;
        } else {
            // Must be an ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE(chapter.has_value()) << "case " << i;
            EXPECT_TRUE(cases[i].check(*chapter)) << "case " << i;
        }
    }
}

TEST(ChapterJSON, ConversationVerses) {
    struct Case {
        QJsonArray verses;
        std::optional<std::pair<std::int64_t, std::int64_t>> expected;
    };
    // The first two elements are taken and the rest is not even checked for type, so [9, 4,
    // "ignored", null] gives 9 and 4. That inverted range decodes too; reporting it is left to
    // validation. Fewer than two elements, or one of the first two not being an integer, refuses
    // the file.
    const QList<Case> cases{
        {{3, 4}, std::pair<std::int64_t, std::int64_t>{3, 4}},
        {{3, 4, 5}, std::pair<std::int64_t, std::int64_t>{3, 4}},
        {{9, 4, "ignored", QJsonValue::Null}, std::pair<std::int64_t, std::int64_t>{9, 4}},
        {{3}, std::nullopt},
        {{}, std::nullopt},
        {{"3", 4}, std::nullopt},
        {{3, 4.5}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto chapter = ChapterJSON::tryDecode(bytes(conversationWith(c.verses)));
        // Once both sides agree, a decoded chapter implies an expected pair, so the block below
        // can dereference c.expected.
        ASSERT_EQ(chapter.has_value(), c.expected.has_value())
            << QJsonDocument(c.verses).toJson().toStdString();
        if (chapter) {
            EXPECT_EQ(chapter->conversations[0].firstVerse, c.expected->first);
            EXPECT_EQ(chapter->conversations[0].lastVerse, c.expected->second);
        }
    }
    // Neither null nor an object with keys "0" and "1" may stand in for the array.
    EXPECT_FALSE(ChapterJSON::tryDecode(bytes(conversationWith(QJsonValue::Null))).has_value());
    EXPECT_FALSE(
        ChapterJSON::tryDecode(bytes(conversationWith(QJsonObject{{"0", 3}, {"1", 4}}))).has_value());
}

TEST(ChapterJSON, VerseKeyedMembersReadAsIntegers) {
    struct Case {
        const char* key;
        std::optional<std::int64_t> verse;
    };
    // Leading zeros and a sign are accepted, so "007" is 7 and "+3" is 3. Spaces, a fraction or
    // trailing letters are not skipped over but refuse the file. The last accepted value is the
    // 64-bit maximum; one more is refused and neither wraps nor is clamped.
    const QList<Case> cases{
        {"1", 1},
        {"01", 1},
        {"007", 7},
        {"120", 120},
        {"-2", -2},
        {"+3", 3},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"a", {}},
        {"1a", {}},
        {"", {}},
        {" 1", {}},
        {"1 ", {}},
        {"1.0", {}},
        {"-", {}},
        {"9223372036854775808", {}},
        {"\u0661", {}},  // an Arabic-Indic digit is not a decimal verse
    };
    for (const Case& c : cases) {
        // Puts the same key into one of the three verse-keyed members with a value that suits that
        // member, so a refusal comes from the key and not from the value.
        const auto decode = [&](const char* dictionary, const QJsonValue& value) {
            return ChapterJSON::tryDecode(
                bytes(withMember(minimalObject(), dictionary, QJsonObject{{c.key, value}})));
        };
        const auto scenes = decode("sceneOf", 0);
        const auto conversations = decode("convOf", "a");
        const auto profiles = decode("verseProfiles", QJsonArray{"k"});
        ASSERT_EQ(scenes.has_value(), c.verse.has_value()) << "key \"" << c.key << '"';
        ASSERT_EQ(conversations.has_value(), c.verse.has_value()) << "key \"" << c.key << '"';
        ASSERT_EQ(profiles.has_value(), c.verse.has_value()) << "key \"" << c.key << '"';
        // Keys that are no verse have been refused by now, and the lines below would dereference
        // empty optionals.
        if (!c.verse) continue;
        EXPECT_EQ(scenes->sceneOf, (QMap<std::int64_t, std::int64_t>{{*c.verse, 0}}));
        EXPECT_EQ(conversations->convOf, (QMap<std::int64_t, QString>{{*c.verse, "a"}}));
        EXPECT_EQ(profiles->verseProfiles, (QMap<std::int64_t, QStringList>{{*c.verse, {"k"}}}));
    }
    // Values are checked too: a scene index must be an integer.
    EXPECT_FALSE(
        ChapterJSON::tryDecode(bytes(withMember(minimalObject(), "sceneOf", QJsonObject{{"1", "0"}}))));
}

TEST(ChapterJSON, BlockFields) {
    // christ false stays false, not absent; null optional fields are absent.
    const Chapter c = ChapterJSON::decode(bytes(withBlock({{"v", 4},
                                                           {"kind", "speech"},
                                                           {"sp", "Ruth"},
                                                           {"christ", false},
                                                           {"to", QJsonValue::Null},
                                                           {"em", QJsonValue::Null},
                                                           {"lines", QJsonValue::Null},
                                                           {"text", "Intreat me not"},
                                                           {"whatever", true}})));
    // Compared with an optional holding false, because a plain truth test could not tell a stored
    // false from an absent field.
    EXPECT_EQ(c.blocks[0].christ, std::optional<bool>(false));
    EXPECT_FALSE(c.blocks[0].to.has_value());
    EXPECT_FALSE(c.blocks[0].em.has_value());
    EXPECT_FALSE(c.blocks[0].lines.has_value());

    // Several entries have no text, which is not what gets them refused: decoding accepts a block
    // without it, as the end of this test shows, and leaves the missing text to validation.
    const QList<QJsonObject> refused{
        {{"kind", "narr"}, {"text", "x"}},                    // v missing
        {{"v", "1"}, {"kind", "narr"}},                       // v a string
        {{"v", 1}},                                           // kind missing
        {{"v", 1}, {"kind", QJsonValue::Null}},               // kind null
        {{"v", 1}, {"kind", "narr"}, {"christ", "true"}},     // boolean as text
        {{"v", 1}, {"kind", "narr"}, {"christ", 1}},          // boolean as number
        {{"v", 1}, {"kind", "prose"}, {"unit", 1.25}},        // fractional unit
        {{"v", 1}, {"kind", "list"}, {"em", QJsonArray{1}}},  // em of numbers
        {{"v", 1}, {"kind", "list"}, {"em", "kiss"}},         // em not an array
        {{"v", 1}, {"kind", "poetry"}, {"lines", QJsonArray{QJsonObject{{"text", "a"}}}}},  // indent missing
        {{"v", 1}, {"kind", "poetry"}, {"lines", QJsonArray{QJsonObject{{"indent", 0}}}}},  // text missing
        {{"v", 1}, {"kind", "poetry"}, {"lines", QJsonArray{"a line"}}},  // line not an object
    };
    for (const QJsonObject& block : refused)
        EXPECT_FALSE(ChapterJSON::tryDecode(bytes(withBlock(block))).has_value())
            << QJsonDocument(block).toJson(QJsonDocument::Compact).toStdString();
    // A number written with a zero fraction is still an integer.
    EXPECT_EQ(ChapterJSON::decode(bytes(withBlock({{"v", 2.0}, {"kind", "narr"}}))).blocks[0].v, 2);
}

TEST(ChapterJSON, MalformedDocumentsFailWithAReason) {
    // Covers empty input, valid JSON whose root is not an object, a document cut off in the middle
    // and extra content after a complete object.
    for (const QByteArray& json :
         {QByteArray(""), QByteArray("[]"), QByteArray("null"), QByteArray("{\"schemaVersion\":"),
          QByteArray("\"chapter\""), QByteArray("{} trailing")}) {
        try {
            ChapterJSON::decode(json);
            // Reached only when decode returns normally. An exception of another type is not
            // caught here, so it fails the test as well.
            ADD_FAILURE() << "decoded " << json.toStdString();
        } catch (const ChapterDecodeError& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
    try {
        ChapterJSON::decode(bytes(withBlock({{"v", 1}, {"kind", "nar"}})));
        ADD_FAILURE();
    } catch (const ChapterDecodeError& e) {
        // The message gives the path to the member, with the array index, and then quotes the bad
        // value. The wording is compared in full, so a change to it must be made here too.
        EXPECT_EQ(e.message(), "blocks[0].kind: unknown value \"nar\"");
    }
}

TEST(ChapterJSON, EncodingWritesEveryChapterKeyAndOnlyPresentOptionals) {
    const Chapter minimal = ChapterJSON::decode(bytes(minimalObject()));
    // Read back with Qt's own parser instead of decode, so that a mistake shared by the encoder
    // and the decoder cannot cancel itself out.
    const QJsonObject o = QJsonDocument::fromJson(ChapterJSON::encode(minimal)).object();
    for (const char* key : {"schemaVersion", "book", "chapter", "display", "speakers", "scenes", "sceneOf",
                            "profiles", "verseProfiles", "conversations", "convOf", "blocks"})
        EXPECT_TRUE(o.contains(key)) << key;
    // Empty lists are written as [] and empty verse maps as {}, so a reader meets the same JSON
    // type whether or not there are entries.
    EXPECT_EQ(o.value("speakers"), QJsonValue(QJsonArray{}));
    EXPECT_EQ(o.value("sceneOf"), QJsonValue(QJsonObject{}));
    // Equality of the whole object means an absent optional must leave no key behind; a "to"
    // written as null would fail here.
    EXPECT_EQ(o.value("blocks").toArray().at(0).toObject(),
              (QJsonObject{{"v", 1}, {"kind", "narr"}, {"text", "Now it came to pass"}}));

    const QJsonObject full = ChapterJSON::toJsonObject(fullChapter());
    EXPECT_EQ(full.value("speakers").toArray().at(1).toObject(),
              (QJsonObject{{"name", "The LORD God"}, {"reserved", "lord_god"}}));
    EXPECT_EQ(full.value("speakers").toArray().at(3).toObject(), (QJsonObject{{"name", "The bride"}}));
    // The kind is written out even for a person, although the decoder would assume that value when
    // the key is missing.
    EXPECT_EQ(full.value("profiles").toArray().at(0).toObject().value("kind"), QJsonValue("person"));
    EXPECT_EQ(full.value("profiles").toArray().at(0).toObject().value("short"), QJsonValue("king"));
    // The separate firstVerse and lastVerse fields are joined again into the two-element array
    // that decoding expects.
    EXPECT_EQ(full.value("conversations").toArray().at(0).toObject().value("verses"),
              QJsonValue(QJsonArray{2, 17}));
    // Integer verses become decimal string keys, since JSON object keys are strings; -3 turns into
    // "-3".
    EXPECT_EQ(full.value("sceneOf").toObject(), (QJsonObject{{"1", 0}, {"2", 1}, {"-3", 7}}));
}

TEST(ChapterJSON, RoundTripGivesAnEqualChapter) {
    for (const Chapter& chapter : {fullChapter(), ChapterJSON::decode(bytes(minimalObject()))}) {
        for (auto format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
            const QByteArray once = ChapterJSON::encode(chapter, format);
            const Chapter back = ChapterJSON::decode(once);
            EXPECT_EQ(back, chapter);
            // Encoding must also be stable: the decoded chapter has to give the same bytes in the
            // same layout, not merely an equal value.
            EXPECT_EQ(ChapterJSON::encode(back, format), once);
        }
    }
}

TEST(Chapter, PlainTextAndVerseTexts) {
    Block linesAndText;
    // Lines take precedence over text as soon as they are present. Even an empty list hides the
    // text, so the result is an empty string.
    linesAndText.lines = QList<PoeticLine>{};
    linesAndText.text = "ignored";
    EXPECT_EQ(linesAndText.plainText(), "");
    Block lines;
    lines.lines = QList<PoeticLine>{{"The LORD is my shepherd;", 0}, {"I shall not want.", 1}};
    EXPECT_EQ(lines.plainText(), "The LORD is my shepherd; I shall not want.");
    EXPECT_EQ(Block{}.plainText(), "");

    Chapter c;
    Block a, b, other, empty;
    a.v = 7;
    // Blocks of one verse are joined in order with a space, then runs of white space, tabs
    // included, shrink to one space and the ends are trimmed. Both blocks of verse 7 thus give
    // "Jesus saith unto her, Give me to drink."
    a.text = "  Jesus saith   unto her, ";
    b.v = 7;
    b.kind = BlockKind::speech;
    b.text = " Give me\tto  drink. ";
    other.v = 8;
    // The second line starts with a space and joining adds another; the verse text shows one.
    other.lines = QList<PoeticLine>{{"(For his disciples", 0}, {" were gone away.)", 1}};
    // A block with neither text nor lines still gives its verse an entry, holding an empty string.
    empty.v = 9;
    c.blocks = {a, b, other, empty};
    EXPECT_EQ(c.verseTexts(), (QMap<std::int64_t, QString>{{7, "Jesus saith unto her, Give me to drink."},
                                                           {8, "(For his disciples were gone away.)"},
                                                           {9, ""}}));
}
