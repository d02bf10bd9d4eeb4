// What each tab kind is apart from its view: titles, icons, default resources, following the reader
// and the follow switch, as tables.
#include "DeskFixture.h"
#include "corpus/Canon.h"
#include "desk/TabKindPolicy.h"

namespace desktest {
namespace {

using namespace desk;

// A scripture title comes from a position packed as book, three chapter digits and three verse
// digits: 43003016 is book 43, chapter 3, verse 16, hence "John 3". A leading plus still parses, a
// leading blank or letters do not and leave the bare "Scripture", and book 99 parses but has no
// name, so its chapter follows the plain word: "Scripture 1".
TEST_F(DeskTest, TabTitles) {
    auto titled = [](TabKind kind, std::optional<QString> position, QString resource = {},
                     QMap<QString, QString> state = {}) {
        TabDescriptor t = TabDescriptor::make(kind, resource, position, state);
        return t;
    };
    struct Case {
        TabDescriptor tab;
        QString title;
    } cases[] = {
        {titled(TabKind::scripture, "43003016"), "John 3"},
        {titled(TabKind::scripture, "+1002001"), "Genesis 2"},
        {titled(TabKind::scripture, "99001001"), "Scripture 1"},
        {titled(TabKind::scripture, "abc"), "Scripture"},
        {titled(TabKind::scripture, " 1001001"), "Scripture"},
        {titled(TabKind::scripture, std::nullopt), "Scripture"},
        {titled(TabKind::note, std::nullopt, "Research/On grace.md"), "On grace"},
        {titled(TabKind::search, std::nullopt), "Research"},
        {titled(TabKind::dictionary, std::nullopt), "Dictionary"},
        {titled(TabKind::workbench, std::nullopt), "Word Workbench"},
        {titled(TabKind::people, std::nullopt), "People & Places"},
        {titled(TabKind::commentary, std::nullopt, {}, {{"compare", "1"}}), "Compare"},
        {titled(TabKind::commentary, std::nullopt, {}, {{"source", "mhc"}}), "Commentary"},
        {titled(TabKind::library, std::nullopt, {}, {{"work", "x"}}), "Library"},
        {titled(TabKind::map, std::nullopt), "Atlas"},
        {titled(TabKind::topics, std::nullopt), "Topics"},
        {titled(TabKind::canvas, std::nullopt), ""},
    };
    // The expected title doubles as the failure message, which is blank for the canvas row because
    // its title is empty.
    for (const Case& c : cases)
        EXPECT_EQ(TabKindPolicy::title(c.tab, reader->canon(), *stores), c.title) << c.title.toStdString();
}

TEST(TabKindPolicy, ResourcesIconsAndFollowingByKind) {
    struct Case {
        TabKind kind;
        const char* resource;
        const char* icon;
        // Separate from having a switch: a map has the "follow" key yet does not count as
        // following the reader, while scripture and commentary do both.
        bool followsReader;
        std::optional<QString> followKey;
    } cases[] = {
        {TabKind::scripture, "kjv", "book", true, "sync"},
        {TabKind::note, "", "note.text", false, std::nullopt},
        {TabKind::search, "", "magnifyingglass", false, std::nullopt},
        {TabKind::dictionary, "dictionaries", "character.book.closed", false, std::nullopt},
        {TabKind::workbench, "strongs", "scroll", false, std::nullopt},
        {TabKind::people, "apparatus", "person.2", false, std::nullopt},
        {TabKind::notes, "", "folder", false, std::nullopt},
        {TabKind::commentary, "commentary", "text.book.closed", true, "follow"},
        {TabKind::library, "library", "books.vertical", false, std::nullopt},
        {TabKind::map, "geo", "map", false, "follow"},
        {TabKind::topics, "topics", "tag", false, std::nullopt},
        {TabKind::canvas, "", "questionmark.square.dashed", false, std::nullopt},
    };
    // A kind added to allTabKinds stops the test here until it gets a row. The counts are
    // compared, not the kinds, so keep one row for each kind.
    ASSERT_EQ(std::size(cases), std::size_t(layout_model::allTabKinds().size()));
    for (const Case& c : cases) {
        const QString kind = rawValue(c.kind);
        EXPECT_EQ(TabKindPolicy::defaultResource(c.kind), c.resource) << kind.toStdString();
        EXPECT_EQ(TabKindPolicy::icon(c.kind), c.icon) << kind.toStdString();
        EXPECT_EQ(TabKindPolicy::followsReader(c.kind), c.followsReader) << kind.toStdString();
        EXPECT_EQ(TabKindPolicy::followKey(c.kind), c.followKey) << kind.toStdString();
    }
}

// The default differs by kind. Scripture and map follow unless the value is "0"; commentary
// follows just on "1", so "yes" reads as off.
TEST(TabKindPolicy, FollowSwitchReadsAndToggles) {
    struct Case {
        TabKind kind;
        QMap<QString, QString> state;
        bool on;
        // Toggling back to a kind's default gives an empty string, not the opposite digit.
        // Scripture goes from on to "0", then from "0" to "", which reads as on again; commentary
        // goes from off to "1", then to "", which reads as off.
        QString afterToggle;
    } cases[] = {
        {TabKind::scripture, {}, true, "0"},
        {TabKind::scripture, {{"sync", ""}}, true, "0"},
        {TabKind::scripture, {{"sync", "1"}}, true, "0"},
        {TabKind::scripture, {{"sync", "0"}}, false, ""},
        {TabKind::commentary, {}, false, "1"},
        {TabKind::commentary, {{"follow", "1"}}, true, ""},
        {TabKind::commentary, {{"follow", "yes"}}, false, "1"},
        {TabKind::map, {}, true, "0"},
        {TabKind::map, {{"follow", "0"}}, false, ""},
        {TabKind::notes, {{"follow", "1"}}, false, ""},  // no switch: never on
    };
    for (const Case& c : cases) {
        const TabDescriptor t = TabDescriptor::make(c.kind, {}, std::nullopt, c.state);
        EXPECT_EQ(TabKindPolicy::isFollowing(t), c.on) << rawValue(c.kind).toStdString();
        EXPECT_EQ(TabKindPolicy::followValueAfterToggle(t), c.afterToggle) << rawValue(c.kind).toStdString();
        const std::optional<QString> key = TabKindPolicy::followKey(c.kind);
        using Map = QMap<QString, QString>;
        // The toggle is a map holding the switch's key alone, such as sync=0, without the tab's
        // other state. Kinds without a key give an empty map, so the empty afterToggle of the
        // notes row is never stored under a key.
        const Map toggled = key ? Map{{*key, c.afterToggle}} : Map{};
        EXPECT_EQ(TabKindPolicy::followToggle(t), toggled) << rawValue(c.kind).toStdString();
    }
}

}  // namespace
}  // namespace desktest
