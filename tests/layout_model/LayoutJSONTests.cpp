/*
 * Checks how layouts are read from JSON and written back. Most tests plant a single edit in one
 * shared document and then either expect a refusal or compare the result with a compact picture
 * made by describe(). Two entry points are held apart throughout: decode() throws
 * LayoutDecodingError on a malformed document, while decodeValidated() returns nothing instead,
 * refuses a newer schema version, and also tidies the tree by dropping canvas tabs and empty
 * panes. Round trips through encoded() show that what is written can be read again unchanged.
 */
#include "LayoutTestSupport.h"
#include "layout_model/LayoutDecodingError.h"
#include "layout_model/SeedLayouts.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <limits>

using namespace layout_model;
using namespace layouttest;

namespace {

// A valid document whose deepest pane sits in the second subtree, so a fault planted there shows that
// the whole document is refused, not just the part after it.
const QByteArray document =
    R"({"schemaVersion":1,"root":{"type":"split","split":{"axis":"horizontal","ratio":0.62,
"first":{"type":"pane","pane":{"id":"11111111-1111-1111-1111-111111111111","activeTab":0,"linkSet":"A","tabs":[
  {"id":"AAAAAAAA-0000-0000-0000-000000000001","kind":"scripture","resourceID":"kjv","position":"43003016","state":{}}]}},
"second":{"type":"split","split":{"axis":"vertical","ratio":0.5,
  "first":{"type":"pane","pane":{"id":"22222222-2222-2222-2222-222222222222","activeTab":1,"tabs":[
    {"id":"AAAAAAAA-0000-0000-0000-000000000002","kind":"commentary","resourceID":"commentary","state":{"follow":"1"}},
    {"id":"AAAAAAAA-0000-0000-0000-000000000003","kind":"dictionary","resourceID":"easton","position":"aaron","state":{}}]}},
  "second":{"type":"pane","pane":{"id":"33333333-3333-3333-3333-333333333333","activeTab":0,"tabs":[
    {"id":"aaaaaaaa-0000-0000-0000-00000000000f","kind":"map","resourceID":"geo","state":{"follow":"1","zoom":"4"}}]}}}}}}})";

// Each split shows its axis letter and ratio, then both children. Each pane shows its link set, or
// "-" for none, then "#" with the shown index and its tabs as kind:resource@position{state}. So
// "-#1[" opens an unlinked pane that shows its second tab.
const QString documentPicture =
    "H0.62(A#0[scripture:kjv@43003016] | V0.5(-#1[commentary:commentary{follow=1},"
    "dictionary:easton@aaron] | -#0[map:geo{follow=1;zoom=4}]))";

// The document with one fragment (which must occur exactly once) replaced.
QByteArray edited(const QByteArray& from, const QByteArray& to) {
    // replace() would change every occurrence, and none at all if the fragment were missing, so a
    // case could end up testing something other than its name says. A fragment that is repeated in
    // the document must be lengthened until it is unique.
    EXPECT_EQ(document.count(from), 1) << from.toStdString();
    QByteArray copy = document;
    return copy.replace(from, to);
}

// Accepts upper-case digits only, so the lower-case or braced text that QUuid::toString() gives by
// default does not match.
bool isCanonicalUpperUuid(const QString& text) {
    static const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return form.match(text).hasMatch();
}

// Sorted so that the expected lists in the tests can be written alphabetically, whatever order the
// keys were written in.
QStringList keysOf(const QJsonObject& object) {
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

}  // namespace

TEST(LayoutJSON, ReadsTheDocumentWhole) {
    const std::optional<Layout> layout = Layout::decodeValidated(document);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->schemaVersion, 1);
    EXPECT_EQ(describe(*layout), documentPicture);
    // UUIDs are read in either case.
    EXPECT_EQ(layout->panes()[2].tabs[0].id,
              QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000F")));
    // The document has nothing to tidy, so plain decoding and validated decoding must agree.
    EXPECT_EQ(Layout::decode(document), *layout);
}

TEST(LayoutJSON, EverySeedRoundTrips) {
    const QString position = "43003001";
    for (const Layout& seed :
         {SeedLayouts::single(position), SeedLayouts::researchDesk(position), SeedLayouts::parallel(position),
          SeedLayouts::workspace(position), SeedLayouts::textOverApparatus(position)}) {
        const QByteArray bytes = seed.encoded();
        // A line break inside a text value would be escaped in JSON, so a raw one could only come
        // from indented output.
        EXPECT_FALSE(bytes.contains('\n')) << "compact output";
        // Compares an optional with a plain layout: an empty optional is unequal to any layout, so
        // a refused seed fails here too.
        EXPECT_EQ(Layout::decodeValidated(bytes), seed) << bytes.toStdString();
    }
}

TEST(LayoutJSON, ValuesSurviveARoundTrip) {
    // Shortest round-trip doubles, 64-bit extremes, text outside ASCII and a slash.
    TabDescriptor t =
        TabDescriptor::make(TabKind::note, "Studies/Römer 1 – “Glaube”.md", "", {{"q", "a/b \"c\""}});
    // The extremes need exact 64-bit integers: passed through a double, 2^63 - 1 would round to
    // 2^63 and no longer fit. One pane has an empty link set, the other is given none.
    Pane p = rawPane({t}, std::numeric_limits<std::int64_t>::min(), "");
    Pane q = rawPane({tab(TabKind::library, "library")}, std::numeric_limits<std::int64_t>::max());
    // 0.1 + 0.2 is 0.30000000000000004 and needs all 17 significant digits to come back the same;
    // 12345.0 is a whole number that must still be read as a ratio.
    for (double ratio : {0.1 + 0.2, 1e-300, -0.0, 12345.0, 0.15}) {
        const Layout layout(std::numeric_limits<std::int64_t>::min(), Split{Axis::vertical, ratio, p, q});
        // Equality also shows that validation does not clamp: a ratio of 12345 and shown indexes
        // far outside the single tab are kept, and so is a schema version below the current one.
        EXPECT_EQ(Layout::decodeValidated(layout.encoded()), layout) << layout.encoded().toStdString();
    }
}

TEST(LayoutJSON, WritesExactlyTheListedKeysAndOmitsAbsentOptionals) {
    const TabDescriptor bare = tab(TabKind::notes);
    const TabDescriptor placed = TabDescriptor::make(TabKind::scripture, "kjv", "1001001", {{"k", "v"}});
    // One pane and tab leave out every optional and the other pair sets them, so both forms of
    // each object are seen in one document.
    const Pane loose = rawPane({bare});
    const Pane linked = rawPane({placed}, 0, "A");
    const QJsonObject root =
        QJsonDocument::fromJson(Layout(Split{Axis::horizontal, 0.5, loose, linked}).encoded()).object();

    EXPECT_EQ(keysOf(root), (QStringList{"root", "schemaVersion"}));
    // The constructor used here is given no version, so this is the version that new layouts
    // carry.
    EXPECT_EQ(root["schemaVersion"].toInteger(), 1);
    const QJsonObject node = root["root"].toObject();
    EXPECT_EQ(keysOf(node), (QStringList{"split", "type"}));
    EXPECT_EQ(node["type"].toString(), "split");
    const QJsonObject split = node["split"].toObject();
    EXPECT_EQ(keysOf(split), (QStringList{"axis", "first", "ratio", "second"}));
    EXPECT_EQ(split["axis"].toString(), "horizontal");

    const QJsonObject first = split["first"].toObject();
    // A node holds its type and the one payload which that type names, with no key for the other
    // kind.
    EXPECT_EQ(keysOf(first), (QStringList{"pane", "type"}));
    const QJsonObject loosePane = first["pane"].toObject();
    EXPECT_EQ(keysOf(loosePane), (QStringList{"activeTab", "id", "tabs"})) << "no linkSet key, not null";
    const QJsonObject bareTab = loosePane["tabs"].toArray()[0].toObject();
    EXPECT_EQ(keysOf(bareTab), (QStringList{"id", "kind", "resourceID", "state"}))
        << "no position key, not null";
    // toObject() returns an empty object for null or a missing value as well, so the type has to
    // be checked before emptiness means anything.
    EXPECT_TRUE(bareTab["state"].isObject());
    EXPECT_TRUE(bareTab["state"].toObject().isEmpty());

    const QJsonObject linkedPane = split["second"].toObject()["pane"].toObject();
    EXPECT_EQ(keysOf(linkedPane), (QStringList{"activeTab", "id", "linkSet", "tabs"}));
    EXPECT_EQ(linkedPane["linkSet"].toString(), "A");
    const QJsonObject placedTab = linkedPane["tabs"].toArray()[0].toObject();
    EXPECT_EQ(keysOf(placedTab), (QStringList{"id", "kind", "position", "resourceID", "state"}));
    EXPECT_EQ(placedTab["position"].toString(), "1001001");
    EXPECT_EQ(placedTab["state"].toObject()["k"].toString(), "v");

    for (const QString& id :
         {loosePane["id"].toString(), bareTab["id"].toString(), placedTab["id"].toString()}) {
        EXPECT_TRUE(isCanonicalUpperUuid(id)) << qPrintable(id);
    }
    // The form check alone would accept any identifier; this ties the written text to the tab's
    // own one.
    EXPECT_EQ(placedTab["id"].toString(), placed.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(LayoutJSON, UnknownNodeTypeNamesItsValue) {
    // The start of the pane's identifier is part of the fragment because "type":"pane" occurs
    // three times; with it, only the last and deepest pane is changed.
    const QByteArray bytes =
        edited(R"("type":"pane","pane":{"id":"3333)", R"("type":"tabs","pane":{"id":"3333)");
    try {
        Layout::decode(bytes);
        FAIL() << "decoded a node of type tabs";
    } catch (const LayoutDecodingError& e) {
        // The message must quote the offending value, and key() must name where it stood.
        EXPECT_STREQ(e.what(), "unknown node type tabs");
        EXPECT_EQ(e.key(), "type");
    }
    EXPECT_FALSE(Layout::decodeValidated(bytes));
}

TEST(LayoutJSON, RefusesEveryMalformedDocumentWhole) {
    // Must match the document byte for byte, as the cases below search for it together with the
    // line break and indentation before it.
    const QByteArray mapTab =
        R"({"id":"aaaaaaaa-0000-0000-0000-00000000000f","kind":"map","resourceID":"geo","state":{"follow":"1","zoom":"4"}})";
    const QByteArray lastPaneId = "33333333-3333-3333-3333-333333333333";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool decodes = false;  // well-formed, but refused by the check after decoding
    };
    // Each edit leaves a single fault. In "node not an object" the real node is moved to the key
    // "x", so the JSON stays well-formed and only the array is wrong. 9223372036854775808 is 2^63,
    // one more than a signed 64-bit integer holds, and 1e400 is beyond the largest double, about
    // 1.8e308. The identifier with a misplaced hyphen still has 32 digits and 36 characters, so a
    // test of length alone would let it through. The bytes ff and fe never occur in UTF-8.
    const Case cases[] = {
        {"newer schema version", edited(R"("schemaVersion":1)", R"("schemaVersion":2)"), true},
        {"schema version missing", edited(R"("schemaVersion":1,)", "")},
        {"schema version fractional", edited(R"("schemaVersion":1)", R"("schemaVersion":1.5)")},
        {"schema version as text", edited(R"("schemaVersion":1)", R"("schemaVersion":"1")")},
        {"schema version beyond 64 bits",
         edited(R"("schemaVersion":1)", R"("schemaVersion":9223372036854775808)")},
        {"root missing", edited(R"("root":)", R"("rooted":)")},
        {"node type missing", edited(R"("type":"pane","pane":{"id":"3333)", R"("pane":{"id":"3333)")},
        {"node type not text",
         edited(R"("type":"pane","pane":{"id":"3333)", R"("type":1,"pane":{"id":"3333)")},
        {"node type with the other payload",
         edited(R"("type":"pane","pane":{"id":"3333)", R"("type":"split","pane":{"id":"3333)")},
        {"node not an object", edited(R"("second":{"type":"pane",)", R"("second":[],"x":{"type":"pane",)")},
        {"split without second", edited(R"("second":{"type":"pane",)", R"("other":{"type":"pane",)")},
        {"unknown axis", edited(R"("axis":"vertical")", R"("axis":"diagonal")")},
        {"axis in another case", edited(R"("axis":"vertical")", R"("axis":"Vertical")")},
        {"ratio as text", edited(R"("ratio":0.5)", R"("ratio":"0.5")")},
        {"ratio null", edited(R"("ratio":0.5)", R"("ratio":null)")},
        {"ratio beyond double range", edited(R"("ratio":0.5)", R"("ratio":1e400)")},
        {"pane id in braces", edited(lastPaneId, "{" + lastPaneId + "}")},
        {"pane id without hyphens", edited(lastPaneId, "33333333333333333333333333333333")},
        {"pane id one digit short", edited(lastPaneId, lastPaneId.left(35))},
        {"pane id with a non-hex digit", edited(lastPaneId, "33333333-3333-3333-3333-33333333333G")},
        {"pane id with a misplaced hyphen", edited(lastPaneId, "3333333-33333-3333-3333-333333333333")},
        {"pane id as a URN", edited(lastPaneId, "urn:uuid:" + lastPaneId)},
        {"pane id empty", edited(lastPaneId, "")},
        {"pane id missing", edited(R"("id":"33333333-3333-3333-3333-333333333333",)", "")},
        {"tab id not text", edited(R"("id":"aaaaaaaa-0000-0000-0000-00000000000f")", R"("id":15)")},
        {"tabs not an array", edited("[\n    " + mapTab + "]", "{}")},
        {"tabs null", edited("[\n    " + mapTab + "]", "null")},
        {"tabs missing", edited(R"("activeTab":0,"tabs":[)"
                                "\n    " +
                                    mapTab + "]",
                                R"("activeTab":0)")},
        {"tab not an object", edited("[\n    " + mapTab + "]", R"(["map"])")},
        {"active tab fractional", edited(R"("activeTab":1,)", R"("activeTab":1.5,)")},
        {"active tab as text", edited(R"("activeTab":1,)", R"("activeTab":"1",)")},
        {"active tab missing", edited(R"("activeTab":1,)", "")},
        {"active tab 2^63", edited(R"("activeTab":1,)", R"("activeTab":9223372036854775808,)")},
        {"unknown kind", edited(R"("kind":"map")", R"("kind":"atlas")")},
        {"kind in another case", edited(R"("kind":"map")", R"("kind":"Map")")},
        {"kind missing", edited(R"("kind":"map",)", "")},
        {"resourceID missing", edited(R"("resourceID":"geo",)", "")},
        {"resourceID null", edited(R"("resourceID":"geo")", R"("resourceID":null)")},
        {"position not text", edited(R"("position":"aaron")", R"("position":7)")},
        {"linkSet not text", edited(R"("linkSet":"A")", R"("linkSet":["A"])")},
        {"tab without state", edited(R"(,"state":{"follow":"1","zoom":"4"})", "")},
        {"state null", edited(R"("state":{"follow":"1","zoom":"4"})", R"("state":null)")},
        {"state an array", edited(R"("state":{"follow":"1","zoom":"4"})", R"("state":["follow"])")},
        {"state value not text", edited(R"("zoom":"4")", R"("zoom":4)")},
        {"state value null", edited(R"("zoom":"4")", R"("zoom":null)")},
        {"truncated", document.chopped(1)},
        {"trailing bytes", document + "x"},
        {"top level an array", "[" + document + "]"},
        {"top level text", R"("layout")"},
        {"invalid UTF-8", edited(R"("resourceID":"geo")", "\"resourceID\":\"g\xff\xfeo\"")},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // Validated decoding has to report every kind of failure as an empty result; an exception
        // escaping from it would fail the test.
        EXPECT_FALSE(Layout::decodeValidated(c.bytes)) << c.name;
        if (c.decodes) {
            // Only the newer schema version comes here: version 2 can be read, but validation
            // turns it down.
            EXPECT_NO_THROW(Layout::decode(c.bytes)) << c.name;
        } else {
            // The type matters as well: an exception of another class fails the case.
            EXPECT_THROW(Layout::decode(c.bytes), LayoutDecodingError) << c.name;
        }
    }
}

TEST(LayoutJSON, AcceptsWhatTheFormAllows) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::int64_t schemaVersion;
        QString picture;
    };
    // The pictures of the two outer panes, reused where a case changes the rest of the tree.
    const QString p1 = "A#0[scripture:kjv@43003016]";
    const QString p3 = "-#0[map:geo{follow=1;zoom=4}]";
    // Null counts as absent for position and linkSet, though it is refused for required keys. A
    // number with a fraction or exponent passes if its value is whole, so 1.0 and 1e0 read as 1.
    // In the unknown keys case the second replacement changes two places, and "split":7 beside a
    // pane payload shows that only the payload named by the type is read. In the canvas case tab 1
    // was shown; with tab 0 removed, the same dictionary tab is now at index 0. In the last case
    // the outer split has lost its first child, so its second child becomes the root.
    const Case cases[] = {
        {"schema version 0 kept", edited(R"("schemaVersion":1)", R"("schemaVersion":0)"), 0, documentPicture},
        {"negative schema version kept", edited(R"("schemaVersion":1)", R"("schemaVersion":-3)"), -3,
         documentPicture},
        {"integral number written with a fraction", edited(R"("schemaVersion":1)", R"("schemaVersion":1.0)"),
         1, documentPicture},
        {"integral number written with an exponent", edited(R"("activeTab":1,)", R"("activeTab":1e0,)"), 1,
         documentPicture},
        {"shown index past the end kept", edited(R"("activeTab":1,)", R"("activeTab":9,)"), 1,
         QString(documentPicture).replace("-#1[", "-#9[")},
        {"shown index -1 kept", edited(R"("activeTab":1,)", R"("activeTab":-1,)"), 1,
         QString(documentPicture).replace("-#1[", "-#-1[")},
        {"position null reads as none", edited(R"("position":"aaron")", R"("position":null)"), 1,
         QString(documentPicture).replace("@aaron", "")},
        {"linkSet null reads as none", edited(R"("linkSet":"A")", R"("linkSet":null)"), 1,
         QString(documentPicture).replace("H0.62(A#0", "H0.62(-#0")},
        {"integer ratio", edited(R"("ratio":0.62)", R"("ratio":1)"), 1,
         QString(documentPicture).replace("H0.62", "H1")},
        {"unknown keys ignored",
         edited(R"("schemaVersion":1,)", R"("schemaVersion":1,"extra":{"type":"nonsense"},)")
             .replace(R"("state":{}}]}})", R"("state":{},"colour":"red"}]},"split":7})"),
         1, documentPicture},
        {"a canvas tab is removed and the shown tab found again",
         edited(R"("kind":"commentary")", R"("kind":"canvas")"), 1,
         "H0.62(" + p1 + " | V0.5(-#0[dictionary:easton@aaron] | " + p3 + "))"},
        {"an empty pane goes and its split collapses",
         edited(
             R"("activeTab":0,"linkSet":"A","tabs":[)"
             "\n  "
             R"({"id":"AAAAAAAA-0000-0000-0000-000000000001","kind":"scripture","resourceID":"kjv","position":"43003016","state":{}}])",
             R"("activeTab":0,"linkSet":"A","tabs":[])"),
         1, "V0.5(-#1[commentary:commentary{follow=1},dictionary:easton@aaron] | " + p3 + ")"},
    };
    for (const Case& c : cases) {
        const std::optional<Layout> layout = Layout::decodeValidated(c.bytes);
        // Has to stop the test, because the lines below dereference the layout.
        ASSERT_TRUE(layout) << c.name;
        EXPECT_EQ(layout->schemaVersion, c.schemaVersion) << c.name;
        EXPECT_EQ(describe(*layout), c.picture) << c.name;
        // Tidying must be stable: a layout that has been through it once, then written and read
        // again, comes back the same.
        EXPECT_EQ(Layout::decodeValidated(layout->encoded()), layout) << c.name;
    }
}

TEST(LayoutJSON, RefusesADocumentLeftWithoutTabs) {
    // One pane holds only a canvas tab and the other holds nothing. Validation removes the tab,
    // then both panes, and no node remains to be the root.
    const QByteArray canvasOnly =
        R"({"schemaVersion":1,"root":{"type":"split","split":{"axis":"vertical","ratio":0.5,
      "first":{"type":"pane","pane":{"id":"11111111-1111-1111-1111-111111111111","activeTab":0,"tabs":[
        {"id":"AAAAAAAA-0000-0000-0000-000000000001","kind":"canvas","resourceID":"","state":{}}]}},
      "second":{"type":"pane","pane":{"id":"22222222-2222-2222-2222-222222222222","activeTab":0,"tabs":[]}}}}})";
    // Plain decoding checks form only, so it accepts a canvas tab and an empty tab list.
    EXPECT_NO_THROW(Layout::decode(canvasOnly));
    EXPECT_FALSE(Layout::decodeValidated(canvasOnly));
    // The same rule without a split: a root pane with no tabs can be written but is not read back.
    EXPECT_FALSE(Layout::decodeValidated(Layout(rawPane({})).encoded()));
}
