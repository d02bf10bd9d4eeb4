/*
 * Converts the string map stored with a commentary tab into typed fields and back, and derives
 * from them what the tab displays and copies. The static helpers keep no tab state, so their
 * results follow the tab, store and reader they are given. decode underlies follows and sourceID;
 * shownChapter picks the chapter, and followedVerse needs that same chapter to tell whether the
 * visible verse lies in it. For copying, quoteBlock and plainCitation combine a heading with a
 * note's text, and citationMimeData packs both forms into one object.
 */
#include "desk/CommentaryTabState.h"

#include "corpus/Canon.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/TabStateEdit.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <exception>

namespace desk {

namespace VerseID = corpus::VerseID;

std::optional<std::int64_t> CommentaryTabState::positionNumber(const std::optional<QString>& position) {
    if (!position) return std::nullopt;
    const auto value = corpus::StrictInteger::parse(*position);
    // The value's own book and chapter are recombined with verse 999, and a combination that
    // checkedMake refuses discards the position, so shownChapter falls through to the reader's
    // chapter.
    if (!value || !VerseID::checkedMake(VerseID::book(*value), VerseID::chapter(*value), 999))
        return std::nullopt;
    return value;
}

namespace {

// Keeps a missing key apart from one stored with an empty value: a source stored as an empty
// string is a choice, no source at all is not.
std::optional<QString> entry(const QMap<QString, QString>& state, const char* key) {
    const auto value = state.constFind(QString::fromLatin1(key));
    if (value == state.cend()) return std::nullopt;
    return *value;
}

}  // namespace

CommentaryTabState CommentaryTabState::decode(const QMap<QString, QString>& state) {
    CommentaryTabState out;
    out.source = entry(state, sourceKey);
    // "1" is on, "0" or an empty value is off, and another text such as "yes" leaves the field
    // unset, which follows() also treats as off.
    if (const auto follow = entry(state, followKey)) {
        if (*follow == QLatin1String("1"))
            out.following = true;
        else if (follow->isEmpty() || *follow == QLatin1String("0"))
            out.following = false;
    }
    out.compares = state.value(QString::fromLatin1(compareKey)) == QLatin1String("1");
    out.compareVerse = entry(state, compareVerseKey);
    out.compareSources = state.value(QString::fromLatin1(compareSourcesKey));
    out.compareFind = entry(state, compareFindKey);
    return out;
}

QMap<QString, QString> CommentaryTabState::encode(QMap<QString, QString> over) const {
    using TabStateEdit::put;
    // Decoded before the first put, so each field is compared with what the map held on entry. An
    // empty "follow" decodes to false, so writing false back finds no difference and leaves the
    // stored form alone.
    const CommentaryTabState stored = decode(over);
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    put(over, QString::fromLatin1(sourceKey), source, stored.source, source.value_or(QString()));
    // Off is written "0", as a comparison has always stored it (the pane header's switch writes
    // nothing, which reads the same).
    put(over, QString::fromLatin1(followKey), following, stored.following,
        following ? flag(*following) : QString());
    put(over, QString::fromLatin1(compareKey), compares, stored.compares, flag(compares));
    put(over, QString::fromLatin1(compareVerseKey), compareVerse, stored.compareVerse,
        compareVerse.value_or(QString()));
    put(over, QString::fromLatin1(compareSourcesKey), compareSources, stored.compareSources, compareSources);
    put(over, QString::fromLatin1(compareFindKey), compareFind, stored.compareFind,
        compareFind.value_or(QString()));
    return over;
}

bool CommentaryTabState::follows(const layout_model::TabDescriptor& tab) {
    return decode(tab.state).following.value_or(false);
}

CommentaryTabState::Chapter CommentaryTabState::shownChapter(const layout_model::TabDescriptor& tab,
                                                             std::optional<std::int64_t> visible,
                                                             const desk::ReaderModel& reader) {
    const auto decode = [](std::int64_t id) {
        return Chapter{VerseID::book(id), std::max<std::int64_t>(1, VerseID::chapter(id))};
    };
    if (follows(tab) && visible) return decode(*visible);
    if (const auto position = positionNumber(tab.position)) return decode(*position);
    return {reader.bookNum(), reader.chapterNum()};
}

std::optional<std::int64_t> CommentaryTabState::followedVerse(const layout_model::TabDescriptor& tab,
                                                              std::optional<std::int64_t> visible,
                                                              Chapter shown) {
    if (!follows(tab) || !visible) return std::nullopt;
    // Compares the raw chapter part, without the raise to 1 that shownChapter makes: a visible
    // identifier with chapter 0 is shown as chapter 1 and yields no verse here.
    if (VerseID::book(*visible) != shown.first || VerseID::chapter(*visible) != shown.second)
        return std::nullopt;
    return VerseID::verse(*visible);
}

QString CommentaryTabState::sourceID(const layout_model::TabDescriptor& tab,
                                     const corpus::CommentaryStore* store) {
    // A stored choice wins even when the store does not know it; currentSource then returns none
    // for that id, and the texts built from it fall back to generic wording.
    if (const std::optional<QString> chosen = decode(tab.state).source) return *chosen;
    if (store && !store->sources().isEmpty()) return store->sources().first().id;
    return QStringLiteral("jfb");
}

std::optional<corpus::CommentarySource> CommentaryTabState::currentSource(
    const corpus::CommentaryStore* store, const QString& id) {
    if (!store) return std::nullopt;
    for (const corpus::CommentarySource& s : store->sources())
        if (s.id == id) return s;
    return std::nullopt;
}

QString CommentaryTabState::bookName(const desk::ReaderModel& reader, std::int64_t book) {
    if (const corpus::Book* b = reader.store().canon().book(book)) return b->name;
    return QStringLiteral("this book");
}

QString CommentaryTabState::entryHeading(const corpus::CommentaryEntry& entry, std::int64_t chapter) {
    if (entry.isOverview()) return QStringLiteral("CHAPTER ") + QString::number(chapter);
    return QStringLiteral("VERSE ") + entry.rangeLabel();
}

QString CommentaryTabState::entryHelp(const corpus::CommentaryEntry& entry) {
    if (entry.isOverview()) return QStringLiteral("Chapter overview");
    return QStringLiteral("Jump the reader to verse ") + entry.rangeLabel();
}

std::optional<corpus::CommentaryEntry> CommentaryTabState::entryCovering(
    std::int64_t verse, const QList<corpus::CommentaryEntry>& entries) {
    // A spanning note must win over a later start, hence two passes. With notes on 1–10 and 3–4,
    // verse 5 gets 1–10 here, while the nearest start alone would pick 3–4. Entries starting at 0
    // or below are skipped in both passes.
    for (const corpus::CommentaryEntry& e : entries)
        if (e.verseStart > 0 && e.verseStart <= verse && verse <= e.verseEnd) return e;
    std::optional<corpus::CommentaryEntry> before;
    // The last match in list order is kept, so it is the nearest one only if the entries come
    // sorted by start verse. With notes on 2–3 and 6–8, verse 5 gets 2–3 and verse 1 gets none.
    for (const corpus::CommentaryEntry& e : entries)
        if (e.verseStart > 0 && e.verseStart <= verse) before = e;
    return before;
}

QString CommentaryTabState::emptyText(const corpus::CommentaryStore* store, const QString& id,
                                      std::int64_t book, const desk::ReaderModel& reader) {
    const auto source = currentSource(store, id);
    const QString shortName = source ? source->shortName : QStringLiteral("commentary");
    if (source) {
        const QString scope = source->scope;
        // Books up to 39 count as "ot", higher ones as "nt", and "psalms" is book 19 alone. A
        // scope with another value rules no book out, so the store is asked instead.
        const bool outside = (scope == QLatin1String("ot") && book > 39) ||
                             (scope == QLatin1String("nt") && book <= 39) ||
                             (scope == QLatin1String("psalms") && book != 19);
        if (outside) {
            // The sentence below supplies its own "only", so the one in the label is removed to
            // avoid saying it twice.
            const QString label =
                source->scopeLabel().value_or(QString()).replace(QStringLiteral(" only"), QString());
            return QStringLiteral("%1 covers the %2 only. Pick another commentator for this book.")
                .arg(shortName, label);
        }
    }
    // A failing query reads as "notes exist": the plainer of the two texts.
    bool any = true;
    try {
        if (store) any = store->hasEntries(id, book);
    } catch (const std::exception&) {
    }
    if (any) return QStringLiteral("No %1 entries for this chapter.").arg(shortName);
    return QStringLiteral("%1 has no notes on %2. Pick another commentator for this book.")
        .arg(shortName, bookName(reader, book));
}

QString CommentaryTabState::introShownKey(const QString& id, std::int64_t book) {
    return QStringLiteral("commentary.introShown.") + id + u'.' + QString::number(book);
}

QString CommentaryTabState::cleanNoteText(const QString& text) {
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)"));
    QString clean = text;
    // A link keeps its label and loses its target, then bold markers go: "see **[verse 3](ref)** "
    // becomes "see verse 3". Single asterisks stay.
    clean.replace(link, QStringLiteral("\\1"));
    clean.remove(QStringLiteral("**"));
    return clean.trimmed();
}

QString CommentaryTabState::citationName(const corpus::CommentaryStore* store, const QString& id) {
    if (const auto source = currentSource(store, id)) return source->name;
    return QStringLiteral("commentary");
}

QString CommentaryTabState::citationReference(const corpus::Canon& canon,
                                              const corpus::CommentaryEntry& entry, std::int64_t book,
                                              std::int64_t chapter) {
    const QString label = canon.chapterLabel(book, chapter);
    if (entry.isOverview()) return label + QStringLiteral(" (overview)");
    return label + u':' + entry.rangeLabel();
}

QString CommentaryTabState::quoteBlock(const QString& heading, const QString& clean) {
    QStringList lines{QStringLiteral("> **") + heading + QStringLiteral("**")};
    // Only a line feed splits: "\r\n" stays one line ending in a carriage return.
    qsizetype start = 0;
    // Runs one past the last character so that the final line is added too. "a\nb" gives "> a" and
    // "> b"; an empty note still gives one bare "> " line under the heading.
    for (qsizetype i = 0; i <= clean.size(); ++i) {
        const bool split =
            i == clean.size() || (clean.at(i) == u'\n' && (i == 0 || clean.at(i - 1) != u'\r'));
        if (!split) continue;
        lines.append(QStringLiteral("> ") + clean.mid(start, i - start));
        start = i + 1;
    }
    return lines.join(u'\n');
}

QString CommentaryTabState::plainCitation(const QString& heading, const QString& clean) {
    return clean + QStringLiteral("\n\u2014 ") + heading;
}

QString CommentaryTabState::citeQuoteMimeType() { return QStringLiteral("app.tovramere.cite-quote"); }

QMimeData* CommentaryTabState::citationMimeData(const QString& plain, const QString& quote) {
    // Created without a parent, so the caller owns it until an API such as QClipboard::setMimeData
    // takes it over.
    auto* data = new QMimeData;
    data->setText(plain);
    data->setData(citeQuoteMimeType(), quote.toUtf8());
    return data;
}

}  // namespace desk
