/*
 * Reads and writes a scripture tab's stored state and works out which verse or chapter the tab is
 * at. decode() turns the string map into typed fields and treats malformed text as absent;
 * encode() writes them back over an existing map. chapter() and readingVerseID() prefer the top
 * verse kept in the state and fall back to the tab's position, while focusVerseID() and
 * jumpVerseID() read the position alone.
 */
#include "desk/ScriptureTabState.h"

#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/ReaderModel.h"
#include "desk/TabKindPolicy.h"
#include "desk/TabStateEdit.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace desk {

using layout_model::TabDescriptor;

namespace {

// A missing position and one that does not parse both give nullopt, so callers need a single test.
std::optional<corpus::VerseRef> position(const TabDescriptor& tab) {
    if (!tab.position) return std::nullopt;
    return corpus::VerseRef::parse(*tab.position);
}

// A well-formed number is not enough: it must also pass isAcceptableTarget(), or it counts as
// missing. chapter() relies on this, as it hands the top verse to VerseRef::decode() without a
// further check.
std::optional<std::int64_t> acceptableVerse(const QMap<QString, QString>& state, const char* key) {
    const auto value = state.constFind(QString::fromLatin1(key));
    if (value == state.cend()) return std::nullopt;
    const std::optional<std::int64_t> id = corpus::StrictInteger::parse(*value);
    if (!id || !corpus::VerseID::isAcceptableTarget(*id)) return std::nullopt;
    return id;
}

// Used both to write a chapter and to check one that was read, so the two forms cannot drift
// apart.
QString chapterText(corpus::ChapterRef chapter) {
    return QString::number(chapter.book) + u'.' + QString::number(chapter.chapter);
}

// "<book>.<chapter>:<offset>": the chapter as its numbers print (no sign, no leading zero), the
// offset a strict decimal integer.
std::optional<ScriptureTabState::Scroll> parseScroll(const QString& text) {
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const QStringList chapter = pieces[0].split(u'.');
    if (chapter.size() != 2) return std::nullopt;
    const auto book = corpus::StrictInteger::parse(chapter[0]);
    const auto number = corpus::StrictInteger::parse(chapter[1]);
    const auto offset = corpus::StrictInteger::parse(pieces[1]);
    if (!book || !number || !offset) return std::nullopt;
    const corpus::ChapterRef at{*book, *number};
    // Printing the numbers again must give back the same text. "01.2:30" is refused, because its
    // chapter would print as "1.2".
    if (chapterText(at) != pieces[0]) return std::nullopt;
    return ScriptureTabState::Scroll{at, *offset};
}

}  // namespace

ScriptureTabState ScriptureTabState::decode(const QMap<QString, QString>& state) {
    ScriptureTabState out;
    out.top = acceptableVerse(state, topKey);
    out.scroll = parseScroll(state.value(QString::fromLatin1(scrollKey)));
    // A missing key reads as empty text and leaves sync on; just the exact text "0" turns it off.
    out.sync = state.value(QString::fromLatin1(syncKey)) != QLatin1String("0");
    return out;
}

QMap<QString, QString> ScriptureTabState::encode(QMap<QString, QString> over) const {
    const ScriptureTabState stored = decode(over);
    TabStateEdit::put(over, QString::fromLatin1(topKey), top, stored.top,
                      top ? QString::number(*top) : QString());
    TabStateEdit::put(over, QString::fromLatin1(scrollKey), scroll, stored.scroll,
                      scroll ? scrollText(*scroll) : QString());
    TabStateEdit::put(over, QString::fromLatin1(syncKey), sync, stored.sync,
                      sync ? QString() : QStringLiteral("0"));
    return over;
}

corpus::ChapterRef ScriptureTabState::chapter(const TabDescriptor& tab, const ReaderModel& reader) {
    if (const auto top = topVerseID(tab)) return corpus::VerseRef::decode(*top).chapterRef();
    const std::optional<corpus::VerseRef> v = position(tab);
    if (!v) return {reader.bookNum(), reader.chapterNum()};
    return {v->book, std::max<std::int64_t>(v->chapter, 1)};
}

corpus::ChapterRef ScriptureTabState::chapter(const std::optional<TabDescriptor>& tab,
                                              const ReaderModel& reader) {
    if (!tab) return {reader.bookNum(), reader.chapterNum()};
    return chapter(*tab, reader);
}

// Verses 0 and 1 both give none, so a position at the start of a chapter asks for no scroll, while
// verse 16 gives its identifier.
std::optional<std::int64_t> ScriptureTabState::focusVerseID(const TabDescriptor& tab) {
    const std::optional<corpus::VerseRef> v = position(tab);
    if (v && v->verse > 1) return v->id();
    return std::nullopt;
}

std::optional<std::int64_t> ScriptureTabState::jumpVerseID(const TabDescriptor& tab) {
    std::optional<corpus::VerseRef> v = position(tab);
    if (!v) return std::nullopt;
    v->chapter = std::max<std::int64_t>(v->chapter, 1);
    v->verse = std::max<std::int64_t>(v->verse, 1);
    return v->id();
}

std::optional<std::int64_t> ScriptureTabState::topVerseID(const TabDescriptor& tab) {
    return acceptableVerse(tab.state, topKey);
}

std::optional<std::int64_t> ScriptureTabState::readingVerseID(const TabDescriptor& tab) {
    if (const auto top = topVerseID(tab)) return top;
    return focusVerseID(tab);
}

bool ScriptureTabState::syncEnabled(const TabDescriptor& tab) { return TabKindPolicy::isFollowing(tab); }

// An offset has meaning just within the chapter it was measured in: one saved for chapter 3 is
// withheld when chapter 4 is asked for.
std::optional<double> ScriptureTabState::savedScrollOffset(const TabDescriptor& tab, corpus::ChapterRef at) {
    const std::optional<Scroll> saved = decode(tab.state).scroll;
    if (!saved || saved->chapter != at) return std::nullopt;
    return double(saved->offset);
}

std::optional<ScriptureTabState::Scroll> ScriptureTabState::scrollAt(corpus::ChapterRef at, double offset) {
    // Truncating first means the value tested is the value converted: 120.9 gives 120 and -0.5
    // gives 0. NaN and infinity pass through trunc() unchanged and are caught by the test below.
    const double whole = std::trunc(offset);
    // Beyond this the conversion to an integer is undefined; no real offset comes near it.
    if (!std::isfinite(whole) || std::abs(whole) >= 9.0e18) return std::nullopt;
    return Scroll{at, static_cast<std::int64_t>(whole)};
}

// The reverse of parseScroll(): book 43, chapter 3 at offset 120 gives "43.3:120".
QString ScriptureTabState::scrollText(const Scroll& scroll) {
    return chapterText(scroll.chapter) + u':' + QString::number(scroll.offset);
}

}  // namespace desk
