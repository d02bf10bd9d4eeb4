// A commentary note taken out of the tab: copied with its citation, or cited into a note.
#include "app/panes/CommentaryTabView.h"

#include "VaultKit/CitationInsertion.h"
#include "app/popovers/CiteMenu.h"
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>

namespace app {

// Turns the note's inline Markdown into plain words: a link keeps its label and loses its target,
// then the bold marks go, so "**See** [John 1](x)" becomes "See John 1". Single asterisks and
// underscores stay, and a link with an empty label is left as written because the pattern needs at
// least one character there.
QString CommentaryTabView::cleanNoteText(const QString& text) {
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)"));
    QString clean = text;
    clean.replace(link, QStringLiteral("\\1"));
    clean.remove(QStringLiteral("**"));
    return clean.trimmed();
}

// An id with no source found still gives a usable heading, "commentary on ...".
QString CommentaryTabView::citationName(const corpus::CommentaryStore* store, const QString& id) {
    if (const auto source = currentSource(store, id)) return source->name;
    return QStringLiteral("commentary");
}

// With a chapter label of "John 3", an overview entry gives "John 3 (overview)" and an entry with
// the range label "16-18" gives "John 3:16-18".
QString CommentaryTabView::citationReference(const desk::LayoutController& controller,
                                             const corpus::CommentaryEntry& entry, std::int64_t book,
                                             std::int64_t chapter) {
    const QString label = controller.navigator().chapterLabel(book, chapter);
    if (entry.isOverview()) return label + QStringLiteral(" (overview)");
    return label + u':' + entry.rangeLabel();
}

QString CommentaryTabView::quoteBlock(const QString& heading, const QString& clean) {
    QStringList lines{QStringLiteral("> **") + heading + QStringLiteral("**")};
    // Only a line feed splits: "\r\n" stays one line ending in a carriage return.
    qsizetype start = 0;
    // Runs one step past the text so that the last line, which no line feed ends, is appended too;
    // empty text still gives one "> " line. The test for i == 0 keeps a leading line feed from
    // looking at a character before the text.
    for (qsizetype i = 0; i <= clean.size(); ++i) {
        const bool split =
            i == clean.size() || (clean.at(i) == u'\n' && (i == 0 || clean.at(i - 1) != u'\r'));
        if (!split) continue;
        lines.append(QStringLiteral("> ") + clean.mid(start, i - start));
        start = i + 1;
    }
    return lines.join(u'\n');
}

QString CommentaryTabView::plainCitation(const QString& heading, const QString& clean) {
    return clean + QStringLiteral("\n\u2014 ") + heading;
}

QString CommentaryTabView::citeQuoteMimeType() { return QStringLiteral("app.tovramere.cite-quote"); }

// Carries the note in two forms: a target that knows the custom type can take the Markdown quote,
// others the plain text. The caller owns the result until it hands it on, as copyWithCitation does
// to the clipboard.
QMimeData* CommentaryTabView::citationMimeData(const QString& plain, const QString& quote) {
    auto* data = new QMimeData;
    data->setText(plain);
    data->setData(citeQuoteMimeType(), quote.toUtf8());
    return data;
}

void CommentaryTabView::copyWithCitation(const corpus::CommentaryEntry& entry, std::int64_t book,
                                         std::int64_t chapter) {
    const QString heading = citationName(controller_.stores().commentary(), source_) +
                            QStringLiteral(" on ") + citationReference(controller_, entry, book, chapter);
    const QString clean = cleanNoteText(entry.text);
    QGuiApplication::clipboard()->setMimeData(
        citationMimeData(plainCitation(heading, clean), quoteBlock(heading, clean)));
}

// What the cite actions need is worked out now and captured by value, so they cite the source and
// the note that were current when the menu was built. The copy action reads source_ only when it
// is triggered.
QMenu* CommentaryTabView::entryContextMenu(const corpus::CommentaryEntry& entry, std::int64_t book,
                                           std::int64_t chapter, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("commentaryEntryMenu"));
    menu->addAction(QStringLiteral("Copy with Citation"), this,
                    [this, entry, book, chapter] { copyWithCitation(entry, book, chapter); });
    menu->addSeparator();
    const QString name = citationName(controller_.stores().commentary(), source_);
    const QString reference = citationReference(controller_, entry, book, chapter);
    const QString heading = name + QStringLiteral(" on ") + reference;
    const QString block = VaultKit::CitationInsertion::block(name, reference, cleanNoteText(entry.text));
    // Reads as null once the controller is gone, and a cite action then does nothing.
    QPointer<desk::LayoutController> controller(&controller_);
    // When this returns true the menu ends here, without the note actions below.
    if (CiteMenu::offerVaultChoice(*menu, controller_)) return menu;
    if (const auto note = CiteMenu::activeNote(controller_)) {
        const QString path = note->relPath;
        menu->addAction(QStringLiteral("Cite to \u201C%1\u201D").arg(note->displayName), this,
                        [controller, block, path] {
                            if (controller) CiteMenu::appendToNote(block, path, *controller);
                        });
    }
    menu->addAction(QStringLiteral("Cite to Today\u2019s Study Log"), this, [controller, block, heading] {
        if (controller) CiteMenu::appendToStudyLog(block, heading, *controller);
    });
    // Offered only while no note is active; otherwise the action above already names one.
    if (!CiteMenu::activeNote(controller_))
        menu->addAction(QStringLiteral("Cite in a New Note"), this, [controller, block, heading] {
            if (controller) CiteMenu::createNoteAndCite(heading, block, *controller);
        });
    return menu;
}

}  // namespace app
