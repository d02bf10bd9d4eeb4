/*
 * Derives what the window shows and stores for a tab from its kind, position and state map,
 * keeping no data between calls. Titles are built from the decoded state, with names looked up in
 * the stores for dictionary, commentary and library tabs. The follow functions build on one
 * another: followKey names the switch, isFollowing reads it with a default that depends on the
 * kind, and the two toggle functions turn that reading into the value to store. The layout
 * comparison works on copies with the view-written keys removed, so neither layout passed in is
 * changed.
 */
#include "desk/TabKindPolicy.h"

#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/CommentaryTabState.h"
#include "desk/DictionaryTabState.h"
#include "desk/LibraryTabState.h"
#include "desk/ScriptureTabState.h"
#include "desk/StoreRegistry.h"

#include <QFileInfo>

namespace desk::TabKindPolicy {

using layout_model::TabDescriptor;
using layout_model::TabKind;

QString title(const TabDescriptor& tab, const corpus::Canon& canon, StoreRegistry& stores) {
    switch (tab.kind) {
        case TabKind::scripture: {
            // The chapter being read, which in the continuous flow runs ahead of the position.
            std::optional<corpus::VerseRef> v;
            // A stored top verse wins; the position is parsed only when there is none. If neither
            // yields a reference, v stays empty and the title is the bare word.
            if (const auto top = ScriptureTabState::topVerseID(tab))
                v = corpus::VerseRef::decode(*top);
            else if (tab.position)
                v = corpus::VerseRef::parse(*tab.position);
            if (!v) return QStringLiteral("Scripture");
            // A book the canon does not know still keeps its chapter number, so chapter 3 of such
            // a book reads "Scripture 3".
            const corpus::Book* book = canon.book(v->book);
            return (book ? book->name : QStringLiteral("Scripture")) + u' ' + QString::number(v->chapter);
        }
        case TabKind::note:
            // Only the last suffix is dropped along with the folders: "Studies/a.b.md" gives
            // "a.b".
            return QFileInfo(tab.resourceID).completeBaseName();
        case TabKind::search:
            return QStringLiteral("Research");
        case TabKind::dictionary: {
            // A missing store and an id that no source carries both fall through to the generic
            // title. A tab with no stored choice is looked up as "easton".
            if (corpus::DictionaryStore* store = stores.dictionary()) {
                const QString id =
                    DictionaryTabState::decode(tab.state).dict.value_or(QStringLiteral("easton"));
                for (const corpus::DictionarySource& source : store->sources())
                    if (source.id == id) return source.shortName + QStringLiteral(" Dictionary");
            }
            return QStringLiteral("Dictionary");
        }
        case TabKind::workbench:
            return QStringLiteral("Word Workbench");
        case TabKind::people:
            return QStringLiteral("People & Places");
        case TabKind::notes:
            return QStringLiteral("Notes");
        case TabKind::commentary: {
            const CommentaryTabState state = CommentaryTabState::decode(tab.state);
            // Tested before the source, so a comparing tab is titled "Compare" even when a single
            // source is also stored in its state.
            if (state.compares) return QStringLiteral("Compare");
            corpus::CommentaryStore* store = stores.commentary();
            if (const std::optional<QString> source = state.source; store && source) {
                for (const corpus::CommentarySource& s : store->sources())
                    if (s.id == *source) return s.shortName + QStringLiteral(" Commentary");
            }
            return QStringLiteral("Commentary");
        }
        case TabKind::library: {
            const std::optional<QString> work = LibraryTabState::decode(tab.state).work;
            if (corpus::LibraryStore* store = stores.library(); store && work) {
                for (const corpus::LibraryWork& w : store->works())
                    if (w.id == *work) return w.title;
            }
            return QStringLiteral("Library");
        }
        case TabKind::map:
            return QStringLiteral("Atlas");
        case TabKind::topics:
            return QStringLiteral("Topics");
        case TabKind::canvas:
            return {};
    }
    return {};
}

QString icon(TabKind kind) {
    switch (kind) {
        case TabKind::scripture:
            return QStringLiteral("book");
        case TabKind::note:
            return QStringLiteral("note.text");
        case TabKind::search:
            return QStringLiteral("magnifyingglass");
        case TabKind::dictionary:
            return QStringLiteral("character.book.closed");
        case TabKind::workbench:
            return QStringLiteral("scroll");
        case TabKind::people:
            return QStringLiteral("person.2");
        case TabKind::notes:
            return QStringLiteral("folder");
        case TabKind::commentary:
            return QStringLiteral("text.book.closed");
        case TabKind::library:
            return QStringLiteral("books.vertical");
        case TabKind::map:
            return QStringLiteral("map");
        case TabKind::topics:
            return QStringLiteral("tag");
        case TabKind::canvas:
            return QStringLiteral("questionmark.square.dashed");
    }
    return {};
}

QString defaultResource(TabKind kind) {
    switch (kind) {
        case TabKind::scripture:
            return QStringLiteral("kjv");
        case TabKind::commentary:
            return QStringLiteral("commentary");
        case TabKind::dictionary:
            return QStringLiteral("dictionaries");
        case TabKind::workbench:
            return QStringLiteral("strongs");
        case TabKind::people:
            return QStringLiteral("apparatus");
        case TabKind::library:
            return QStringLiteral("library");
        case TabKind::map:
            return QStringLiteral("geo");
        case TabKind::topics:
            return QStringLiteral("topics");
        // A note tab's resource is the path of its own file, so the kind as a whole has no default
        // to offer.
        case TabKind::note:
        case TabKind::search:
        case TabKind::notes:
        case TabKind::canvas:
            return {};
    }
    return {};
}

// Map is absent here although followKey gives it a switch; having a switch and being in this set
// are separate questions.
bool followsReader(TabKind kind) { return kind == TabKind::scripture || kind == TabKind::commentary; }

std::optional<QString> followKey(TabKind kind) {
    switch (kind) {
        case TabKind::scripture:
            return QStringLiteral("sync");
        case TabKind::commentary:
        case TabKind::map:
            return QStringLiteral("follow");
        default:
            return std::nullopt;
    }
}

bool isFollowing(const TabDescriptor& tab) {
    const std::optional<QString> key = followKey(tab.kind);
    if (!key) return false;
    const auto value = tab.state.constFind(*key);
    // A missing key means off for commentary but on for scripture and map, which is why the two
    // tests are mirrored. The end check has to come before the dereference in both.
    if (tab.kind == TabKind::commentary) return value != tab.state.cend() && *value == QLatin1String("1");
    return value == tab.state.cend() || *value != QLatin1String("0");
}

QString followValueAfterToggle(const TabDescriptor& tab) {
    const bool on = isFollowing(tab);
    // The empty string stands for the kind's default, since isFollowing reads it just like a
    // missing key. A map tab without the key is on, so a click yields "0"; the next click yields
    // an empty string, which reads as on again. Commentary alternates between "1" and empty.
    if (tab.kind == TabKind::commentary) return on ? QString() : QStringLiteral("1");
    return on ? QStringLiteral("0") : QString();
}

QMap<QString, QString> followToggle(const TabDescriptor& tab) {
    const std::optional<QString> key = followKey(tab.kind);
    if (!key) return {};
    return {{*key, followValueAfterToggle(tab)}};
}

bool isViewOwnState(TabKind kind, const QString& key) {
    return kind == TabKind::scripture && (key == QLatin1String(ScriptureTabState::scrollKey) ||
                                          key == QLatin1String(ScriptureTabState::topKey));
}

namespace {

layout_model::Layout withoutViewOwnState(layout_model::Layout layout) {
    // Each pane is a copy, so the edits reach the layout only through replacePane below.
    for (layout_model::Pane pane : layout.panes()) {
        bool changed = false;
        for (TabDescriptor& tab : pane.tabs) {
            // The chapter being read names the tab: a new chapter is drawn, a new top verse in it
            // is not.
            std::optional<QString> reading;
            if (tab.kind == TabKind::scripture) {
                // Worked out before the loop below, because that loop erases the top key the
                // chapter may come from.
                const auto top = ScriptureTabState::topVerseID(tab);
                const auto at = top ? std::optional(corpus::VerseRef::decode(*top))
                                    : (tab.position ? corpus::VerseRef::parse(*tab.position) : std::nullopt);
                if (at) reading = QString::number(at->book) + u'.' + QString::number(at->chapter);
            }
            for (auto it = tab.state.begin(); it != tab.state.end();) {
                if (isViewOwnState(tab.kind, it.key())) {
                    // erase returns the next entry, so the iterator advances by itself here and is
                    // stepped only in the other branch.
                    it = tab.state.erase(it);
                    changed = true;
                } else {
                    ++it;
                }
            }
            if (reading) {
                // The chapter takes the place of the exact verse. Top verses 1:3 and 1:9 of book 1
                // both become "1.1" and compare equal, while 2:1 becomes "1.2" and differs. It is
                // also written when only a position was present.
                tab.state.insert(QString::fromLatin1(ScriptureTabState::topKey), *reading);
                changed = true;
            }
        }
        if (changed) layout.replacePane(pane);
    }
    return layout;
}

}  // namespace

bool differsOnlyInViewOwnState(const layout_model::Layout& a, const layout_model::Layout& b) {
    if (a == b) return true;
    // Everything else in the layout still counts, including a tab's position, even when the change
    // stays within one chapter.
    return withoutViewOwnState(a) == withoutViewOwnState(b);
}

}  // namespace desk::TabKindPolicy
