// Each tab kind's state as a typed value: what the views write is what they wrote when they kept
// keys themselves, and every state a saved desk holds reads back as it was stored.
#include "desk/CommentaryTabState.h"
#include "desk/DictionaryTabState.h"
#include "desk/LibraryTabState.h"
#include "desk/MapTabState.h"
#include "desk/NoteTabState.h"
#include "desk/NotesBrowserTabState.h"
#include "desk/ResearchTabState.h"
#include "desk/ScriptureTabState.h"
#include "desk/WorkbenchTabState.h"
#include "layout_model/Layout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <functional>
#include <variant>

namespace {

using Map = QMap<QString, QString>;
using layout_model::TabDescriptor;
using layout_model::TabKind;

using desk::CommentaryTabState;
using desk::DictionaryTabState;
using desk::LibraryTabState;
using desk::MapTabState;
using desk::NotesBrowserTabState;
using desk::NoteTabState;
using desk::ResearchScope;
using desk::ResearchTabState;
using desk::ScriptureTabState;
using desk::WorkbenchTabState;

using AnyState =
    std::variant<std::monostate, ScriptureTabState, LibraryTabState, DictionaryTabState, WorkbenchTabState,
                 ResearchTabState, NoteTabState, NotesBrowserTabState, CommentaryTabState, MapTabState>;

// Picks the decoder by the tab's kind alone and wraps the result, so that one table can hold
// values of different types. Research state belongs to the search kind. People, topics and canvas
// tabs fall to the default and yield monostate, which encodeOver treats as nothing to write.
AnyState decode(const TabDescriptor& tab) {
    switch (tab.kind) {
        case TabKind::scripture:
            return desk::ScriptureTabState::decode(tab.state);
        case TabKind::library:
            return desk::LibraryTabState::decode(tab.state);
        case TabKind::dictionary:
            return desk::DictionaryTabState::decode(tab.state);
        case TabKind::workbench:
            return desk::WorkbenchTabState::decode(tab.state);
        case TabKind::search:
            return ResearchTabState::decode(tab.state);
        case TabKind::note:
            return NoteTabState::decode(tab.state);
        case TabKind::notes:
            return NotesBrowserTabState::decode(tab.state);
        case TabKind::commentary:
            return CommentaryTabState::decode(tab.state);
        case TabKind::map:
            return MapTabState::decode(tab.state);
        default:
            return std::monostate{};
    }
}

// Writes a decoded value over the map it came from rather than into a new one. That is how keys
// the value does not know, such as other=kept, and text it could not read, such as scroll=43.3,
// survive a round trip. A monostate hands the stored map back untouched.
Map encodeOver(const AnyState& state, const Map& stored) {
    return std::visit(
        [&](const auto& value) -> Map {
            // The choice has to be made at compile time: monostate has no encode, so with a plain
            // if the visitor would not compile for that alternative. The decay removes the const
            // reference from the type before the comparison.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                return stored;
            else
                return value.encode(stored);
        },
        state);
}

// QMap iterates in key order, so equal maps give equal text and a failed comparison prints
// readable pairs. A key with an empty value still shows, as "toc=", which keeps it distinct from
// an absent key; the edits below depend on that difference.
std::string text(const Map& state) {
    QStringList pairs;
    for (auto it = state.cbegin(); it != state.cend(); ++it) pairs << it.key() + "=" + it.value();
    return pairs.join(", ").toStdString();
}

// An edit of one kind's value, written over a stored state.
template <typename State>
std::function<Map(const Map&)> editing(std::function<void(State&)> change) {
    // Decoding and encoding use the same stored map, so encode can tell a changed field from one
    // that still reads the same. The change is captured by value because the returned function
    // outlives the argument. Callers name State explicitly, since it cannot be deduced from a
    // generic lambda.
    return [change](const Map& stored) {
        State state = State::decode(stored);
        change(state);
        return state.encode(stored);
    };
}

// A view's edit writes the text the view wrote before the states were typed, and nothing else.
TEST(TabStateCodec, AnEditWritesItsFieldAsTheViewsWroteIt) {
    // Going back to a default usually writes an empty string and keeps the key: showing the
    // contents turns toc=0 into "toc=", and resetting the vocabulary book gives "vocabBook=".
    // Leaving the comparison or switching commentary following off writes "0" instead, and a note
    // returns to "edit". A field set to what it already reads as is not rewritten, so
    // top=+43003016 keeps its plus after being set to 43003016.
    struct Case {
        const char* what;
        // Often empty, to show that an optional field distinguishes unset from empty: choosing ""
        // for the dictionary or the map era over an empty map still writes the key.
        Map stored;
        std::function<Map(const Map&)> edit;
        // The whole map expected after the edit, not just the edited key, so a field that is
        // touched by accident fails the row too.
        Map written;
    } cases[] = {
        {"scripture top",
         {{"sync", "0"}},
         editing<ScriptureTabState>([](auto& s) { s.top = 43003016; }),
         {{"sync", "0"}, {"top", "43003016"}}},
        {"scripture top over an unacceptable one",
         {{"top", "70001001"}},
         editing<ScriptureTabState>([](auto& s) { s.top = 1001001; }),
         {{"top", "1001001"}}},
        {"scripture top as read",
         {{"top", "+43003016"}},
         editing<ScriptureTabState>([](auto& s) { s.top = 43003016; }),
         {{"top", "+43003016"}}},
        {"scripture scroll",
         {{"top", "43003016"}},
         editing<ScriptureTabState>([](auto& s) {
             // The offset is stored as a whole number: -7.5 becomes -7, not -8, giving "43.3:-7"
             // after the book and chapter.
             s.scroll = ScriptureTabState::scrollAt({43, 3}, -7.5);
         }),
         {{"top", "43003016"}, {"scroll", "43.3:-7"}}},
        {"library section",
         {{"work", "war"}, {"section", "3"}},
         editing<LibraryTabState>([](auto& s) { s.section = 4; }),
         {{"work", "war"}, {"section", "4"}}},
        {"library contents hidden",
         {},
         editing<LibraryTabState>([](auto& s) { s.showsContents = false; }),
         {{"toc", "0"}}},
        {"library contents shown",
         {{"toc", "0"}},
         editing<LibraryTabState>([](auto& s) { s.showsContents = true; }),
         {{"toc", ""}}},
        {"library work",
         {{"toc", "0"}},
         editing<LibraryTabState>([](auto& s) { s.work = "war"; }),
         {{"toc", "0"}, {"work", "war"}}},
        {"dictionary",
         {},
         editing<DictionaryTabState>([](auto& s) { s.dict = "smith"; }),
         {{"dict", "smith"}}},
        {"dictionary chosen empty",
         {},
         editing<DictionaryTabState>([](auto& s) { s.dict = ""; }),
         {{"dict", ""}}},
        {"workbench book",
         {},
         editing<WorkbenchTabState>([](auto& s) { s.vocabBook = 1; }),
         {{"vocabBook", "1"}}},
        {"workbench follows the reader",
         {{"vocabBook", "43"}},
         editing<WorkbenchTabState>([](auto& s) { s.vocabBook.reset(); }),
         {{"vocabBook", ""}}},
        {"research question",
         {{"scope", "notes"}},
         editing<ResearchTabState>([](auto& s) { s.query = "grace"; }),
         {{"scope", "notes"}, {"q", "grace"}}},
        {"research question cleared",
         {{"q", "grace"}},
         editing<ResearchTabState>([](auto& s) { s.query = ""; }),
         {{"q", ""}}},
        {"research scope",
         {{"q", "grace"}},
         editing<ResearchTabState>([](auto& s) { s.scope = ResearchScope::scripture; }),
         {{"q", "grace"}, {"scope", "scripture"}}},
        {"research scope over an unknown one",
         {{"scope", "everything"}},
         editing<ResearchTabState>([](auto& s) { s.scope = ResearchScope::all; }),
         {{"scope", "all"}}},
        {"note read", {}, editing<NoteTabState>([](auto& s) { s.reading = true; }), {{"noteMode", "read"}}},
        {"note edited",
         {{"noteMode", "read"}},
         editing<NoteTabState>([](auto& s) { s.reading = false; }),
         {{"noteMode", "edit"}}},
        {"notes list hidden",
         {},
         editing<NotesBrowserTabState>([](auto& s) { s.listShown = false; }),
         {{"list", "0"}}},
        {"notes list shown",
         {{"list", "0"}},
         editing<NotesBrowserTabState>([](auto& s) { s.listShown = true; }),
         {{"list", ""}}},
        {"commentator",
         {{"follow", "1"}},
         editing<CommentaryTabState>([](auto& s) { s.source = "mhc"; }),
         {{"follow", "1"}, {"source", "mhc"}}},
        {"comparison left",
         {{"compare", "1"}, {"compareVerse", "45001001"}},
         editing<CommentaryTabState>([](auto& s) { s.compares = false; }),
         {{"compare", "0"}, {"compareVerse", "45001001"}}},
        {"compared verse",
         {{"compare", "1"}, {"compareVerse", "45001001"}},
         editing<CommentaryTabState>([](auto& s) { s.compareVerse = "45001002"; }),
         {{"compare", "1"}, {"compareVerse", "45001002"}}},
        {"compared commentators",
         {{"compare", "1"}},
         editing<CommentaryTabState>([](auto& s) { s.compareSources = "jfb,mhc"; }),
         {{"compare", "1"}, {"compareSources", "jfb,mhc"}}},
        {"commentary follow switched off",
         {{"follow", "1"}},
         editing<CommentaryTabState>([](auto& s) { s.following = false; }),
         {{"follow", "0"}}},
        {"map journey", {}, editing<MapTabState>([](auto& s) { s.journey = "rome"; }), {{"journey", "rome"}}},
        {"map follow off",
         {{"journey", "rome"}},
         editing<MapTabState>([](auto& s) { s.follow = false; }),
         {{"journey", "rome"}, {"follow", "0"}}},
        {"map journey cleared",
         {{"journey", "rome"}, {"follow", "0"}},
         editing<MapTabState>([](auto& s) { s.journey.reset(); }),
         {{"journey", ""}, {"follow", "0"}}},
        {"map follow on",
         {{"journey", ""}, {"follow", "0"}},
         editing<MapTabState>([](auto& s) { s.follow = true; }),
         {{"journey", ""}, {"follow", ""}}},
        {"map terrain off", {}, editing<MapTabState>([](auto& s) { s.terrain = false; }), {{"terrain", "0"}}},
        {"map terrain on",
         {{"terrain", "0"}},
         editing<MapTabState>([](auto& s) { s.terrain = true; }),
         {{"terrain", ""}}},
        {"map era none", {}, editing<MapTabState>([](auto& s) { s.era = ""; }), {{"era", ""}}},
        {"map era chosen",
         {{"era", ""}},
         editing<MapTabState>([](auto& s) { s.era = "united"; }),
         {{"era", "united"}}},
        {"map chapter places",
         {},
         editing<MapTabState>([](auto& s) { s.showsOnlyHighlighted = true; }),
         {{"placeFilter", "chapter"}}},
        {"map all places",
         {{"placeFilter", "chapter"}},
         editing<MapTabState>([](auto& s) { s.showsOnlyHighlighted = false; }),
         {{"placeFilter", ""}}},
        {"map viewport",
         {},
         editing<MapTabState>([](auto& s) { s.viewport = MapTabState::viewportText(35, 31.5, 12); }),
         {{"viewport", "35.0,31.5,12.0"}}},
        {"map step",
         {{"journey", "rome"}},
         editing<MapTabState>([](auto& s) { s.step = MapTabState::stepValue(s, std::nullopt, 2); }),
         {{"journey", "rome"}, {"step", "rome/2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides go through text, so a mismatch prints as key=value pairs.
        EXPECT_EQ(text(c.edit(c.stored)), text(c.written));
    }
}

// Stored states, as views wrote them and as a hand may have left them, and the values they read as.
TEST(TabStateCodec, StoredStatesReadAsTheirValues) {
    // Input that cannot be read falls back to the field's default instead of failing. In
    // scripture, top 70001001 is refused, as are a scroll without an offset ("43.3") and one with
    // a leading zero ("043.3:9"). A library section accepts "+3" as 3 but refuses "3 " with its
    // trailing blank. Words are matched by case, so "Commentary" is no scope and "Read" does not
    // mean reading.
    struct Case {
        TabKind kind;
        Map stored;
        // Expected values list their fields by position. For commentary these are source,
        // following, comparing, verse, commentators and find text, so two flags stand side by side
        // and a swap would still compile. An unset find text differs from an empty one, while
        // unset commentators read as "".
        AnyState state;
    } cases[] = {
        {TabKind::scripture, {}, ScriptureTabState{}},
        {TabKind::scripture,
         {{"top", "43003016"}, {"scroll", "43.3:1208"}, {"sync", "0"}},
         ScriptureTabState{43003016, ScriptureTabState::Scroll{{43, 3}, 1208}, false}},
        {TabKind::scripture, {{"top", "70001001"}, {"scroll", "43.3"}, {"sync", ""}}, ScriptureTabState{}},
        {TabKind::scripture, {{"scroll", "043.3:9"}, {"sync", "1"}, {"other", "kept"}}, ScriptureTabState{}},
        {TabKind::library, {}, LibraryTabState{}},
        {TabKind::library,
         {{"work", "war"}, {"section", "12"}, {"toc", "0"}},
         LibraryTabState{"war", 12, false}},
        {TabKind::library, {{"work", ""}, {"section", "+3"}, {"toc", "1"}}, LibraryTabState{"", 3, true}},
        {TabKind::library, {{"section", "3 "}, {"toc", ""}}, LibraryTabState{}},
        {TabKind::dictionary, {{"dict", "smith"}}, DictionaryTabState{"smith"}},
        {TabKind::dictionary, {{"dict", ""}}, DictionaryTabState{""}},
        {TabKind::workbench, {{"vocabBook", "43"}}, WorkbenchTabState{43}},
        {TabKind::workbench, {{"vocabBook", ""}}, WorkbenchTabState{}},
        {TabKind::workbench, {{"vocabBook", "John"}}, WorkbenchTabState{}},
        {TabKind::search, {}, ResearchTabState{}},
        {TabKind::search,
         {{"q", ""}, {"scope", "commentary"}},
         ResearchTabState{"", ResearchScope::commentary}},
        {TabKind::search, {{"q", "grace"}, {"scope", "Commentary"}}, ResearchTabState{"grace", std::nullopt}},
        {TabKind::note, {{"noteMode", "read"}}, NoteTabState{true}},
        {TabKind::note, {{"noteMode", "edit"}}, NoteTabState{false}},
        {TabKind::note, {{"noteMode", "Read"}}, NoteTabState{false}},
        {TabKind::notes, {{"list", "0"}}, NotesBrowserTabState{false}},
        {TabKind::notes, {{"list", "1"}}, NotesBrowserTabState{true}},
        {TabKind::commentary, {}, CommentaryTabState{}},
        {TabKind::commentary,
         {{"source", "mhc"}, {"follow", "1"}},
         CommentaryTabState{"mhc", true, false, std::nullopt, "", std::nullopt}},
        {TabKind::commentary,
         {{"compare", "1"},
          {"compareVerse", "45001001"},
          {"follow", "0"},
          {"compareSources", "jfb,mhc"},
          {"compareFind", ""}},
         CommentaryTabState{std::nullopt, false, true, "45001001", "jfb,mhc", ""}},
        {TabKind::commentary,
         {{"follow", ""}},
         CommentaryTabState{std::nullopt, false, false, std::nullopt, "", std::nullopt}},
        {TabKind::commentary, {{"follow", "yes"}, {"compare", "0"}}, CommentaryTabState{}},
        {TabKind::map, {}, MapTabState{}},
        {TabKind::map,
         {{"follow", "1"}, {"terrain", "yes"}, {"placeFilter", "all"}, {"journey", ""}},
         MapTabState{}},
        {TabKind::map,
         {{"follow", "0"}, {"terrain", "0"}, {"placeFilter", "chapter"}, {"era", ""}},
         MapTabState{true, false, false, "", std::nullopt, std::nullopt, "", ""}},
        {TabKind::map,
         {{"journey", "trace"},
          {"step", "trace.Paul/3"},
          {"viewport", "35.0,31.5,6.0"},
          {"showPlace", "12.1"},
          {"era", "united"}},
         MapTabState{false, true, true, "united", "trace", "35.0,31.5,6.0", "12.1", "trace.Paul/3"}},
    };
    for (const Case& c : cases) {
        // Names the failing row by its kind and stored text, because the value comparisons below
        // would report no more than true or false.
        SCOPED_TRACE(layout_model::rawValue(c.kind).toStdString() + " " + text(c.stored));
        // Resource and position stay empty, so whatever the decoder returns can come from the
        // stored map alone.
        const TabDescriptor tab = TabDescriptor::make(c.kind, {}, std::nullopt, c.stored);
        const AnyState state = decode(tab);
        // Variant equality also requires the same alternative to be held, so a state decoded as
        // another kind's type fails even if its fields look alike.
        EXPECT_TRUE(state == c.state);
        // Read and written back unedited, the state is the stored one, unknown keys included.
        EXPECT_EQ(text(encodeOver(state, c.stored)), text(c.stored));
        // Written afresh, the value reads back as itself.
        EXPECT_TRUE(decode(TabDescriptor::make(c.kind, {}, std::nullopt, encodeOver(state, {}))) == state);
    }
}

// A desk saved before the states were typed: every tab reads as the views read it, and the desk
// written again is the saved one.
TEST(TabStateCodec, ASavedDeskReadsAndWritesBackUnchanged) {
    QFile file(testsupport::fixturesDir() + "/layouts/saved-tab-states.json");
    // Asserted rather than expected, since an unopened file would give an empty object and the
    // later failures would hide the cause.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    const layout_model::Layout layout = layout_model::Layout::fromJson(saved);
    // The fixture's root has to be a single pane; the pointer is dereferenced on the next lines,
    // so the test stops here if the root is anything else.
    ASSERT_NE(layout.root.asPane(), nullptr);
    const QList<TabDescriptor> tabs = layout.root.asPane()->tabs;

    // One value for each tab, in the pane's order, so a tab added to the fixture needs its value
    // at the same index. The second entry has a scroll without a top, which shows that the two are
    // read independently.
    const AnyState expected[] = {
        ScriptureTabState{43003016, ScriptureTabState::Scroll{{43, 3}, 1208}, false},
        ScriptureTabState{std::nullopt, ScriptureTabState::Scroll{{45, 1}, -7}, true},
        LibraryTabState{"war", 12, false},
        LibraryTabState{"", 3, true},
        DictionaryTabState{"smith"},
        DictionaryTabState{},
        WorkbenchTabState{43},
        WorkbenchTabState{},
        ResearchTabState{"grace", ResearchScope::scripture},
        NoteTabState{true},
        NotesBrowserTabState{false},
        CommentaryTabState{"mhc", true, false, std::nullopt, "", std::nullopt},
        CommentaryTabState{std::nullopt, false, true, "45001001", "jfb,mhc", "grace"},
        MapTabState{true, false, true, "auto", "rome", "35.0,31.5,6.0", "", "rome/2"},
    };
    // Must hold before the loop, which uses one index for both the tabs and the expected values.
    ASSERT_EQ(tabs.size(), std::size(expected));
    // A copy to edit: the layout is const and stays as read while the tabs' states are replaced
    // here.
    layout_model::Pane pane = *layout.root.asPane();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(decode(tabs[i]) == expected[i]);
        // Each tab is encoded over its own stored state, as a view would do on saving. With no
        // edit in between, the map should come out the same, including text that reads as a
        // default.
        pane.tabs[i].state = encodeOver(decode(tabs[i]), tabs[i].state);
    }
    layout_model::Layout written = layout;
    // Puts the re-encoded pane into a second layout, so the comparison covers the layout's own
    // writing as well as the tab states.
    written.replacePane(pane);
    // Compared with the JSON that was loaded, not with the layout, so a field lost while reading
    // the layout fails here too. These are parsed objects, so key order and white space in the
    // file do not matter.
    EXPECT_EQ(written.toJson(), saved);
}

}  // namespace
