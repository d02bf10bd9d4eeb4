#include "desk/ScriptureTabState.h"

#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/ReaderModel.h"
#include "desk/TabKindPolicy.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace desk::ScriptureTabState {

using layout_model::TabDescriptor;

namespace {

std::optional<corpus::VerseRef> position(const TabDescriptor& tab) {
    if (!tab.position) return std::nullopt;
    return corpus::VerseRef::parse(*tab.position);
}

}  // namespace

corpus::ChapterRef chapter(const TabDescriptor& tab, const ReaderModel& reader) {
    if (const auto top = topVerseID(tab)) return corpus::VerseRef::decode(*top).chapterRef();
    const std::optional<corpus::VerseRef> v = position(tab);
    if (!v) return {reader.bookNum(), reader.chapterNum()};
    return {v->book, std::max<std::int64_t>(v->chapter, 1)};
}

corpus::ChapterRef chapter(const std::optional<TabDescriptor>& tab, const ReaderModel& reader) {
    if (!tab) return {reader.bookNum(), reader.chapterNum()};
    return chapter(*tab, reader);
}

std::optional<std::int64_t> focusVerseID(const TabDescriptor& tab) {
    const std::optional<corpus::VerseRef> v = position(tab);
    if (v && v->verse > 1) return v->id();
    return std::nullopt;
}

std::optional<std::int64_t> jumpVerseID(const TabDescriptor& tab) {
    std::optional<corpus::VerseRef> v = position(tab);
    if (!v) return std::nullopt;
    v->chapter = std::max<std::int64_t>(v->chapter, 1);
    v->verse = std::max<std::int64_t>(v->verse, 1);
    return v->id();
}

std::optional<std::int64_t> topVerseID(const TabDescriptor& tab) {
    const auto value = tab.state.constFind(QString::fromLatin1(topKey));
    if (value == tab.state.cend()) return std::nullopt;
    const std::optional<std::int64_t> id = corpus::StrictInteger::parse(*value);
    if (!id || !corpus::VerseID::isAcceptableTarget(*id)) return std::nullopt;
    return id;
}

std::optional<std::int64_t> readingVerseID(const TabDescriptor& tab) {
    if (const auto top = topVerseID(tab)) return top;
    return focusVerseID(tab);
}

bool syncEnabled(const TabDescriptor& tab) { return TabKindPolicy::isFollowing(tab); }

std::optional<double> savedScrollOffset(const TabDescriptor& tab, corpus::ChapterRef at) {
    const QStringList pieces =
        tab.state.value(QString::fromLatin1(scrollKey)).split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    if (pieces[0] != QString::number(at.book) + u'.' + QString::number(at.chapter)) return std::nullopt;
    const std::optional<std::int64_t> offset = corpus::StrictInteger::parse(pieces[1]);
    if (!offset) return std::nullopt;
    return double(*offset);
}

std::optional<QString> scrollValue(corpus::ChapterRef at, double offset) {
    const double whole = std::trunc(offset);
    // Beyond this the conversion to an integer is undefined; no real offset comes near it.
    if (!std::isfinite(whole) || std::abs(whole) >= 9.0e18) return std::nullopt;
    return QString::number(at.book) + u'.' + QString::number(at.chapter) + u':' +
           QString::number(static_cast<std::int64_t>(whole));
}

}  // namespace desk::ScriptureTabState
