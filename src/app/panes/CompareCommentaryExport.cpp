// The comparison's shared find and its export to PDF.
#include "app/panes/CompareCommentaryView.h"

#include "VaultKitEditor/NotePDF.h"
#include "corpus/KJVStore.h"
#include "corpus/ResearchQuery.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ResearchExcerpt.h"

#include "platform/AppPaths.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <exception>

namespace app {

// --- Find ---

QStringList CompareCommentaryView::findTerms(const QString& find) {
    // One flat list, each keyword and then its variants, with no mark of which came from which: a
    // hit on a variant weighs the same as one on the word typed.
    QStringList terms;
    for (const QString& word : corpus::ResearchQuery::keywords(find)) {
        terms.append(word);
        terms.append(corpus::ResearchQuery::variants(word));
    }
    return terms;
}

// Counts the words that begin with one of the terms: for "grace", the text "Grace, graceful,
// disgrace" gives 2. Only the text is lowered, so the terms must already be in lower case, and an
// empty term would match every word.
int CompareCommentaryView::matchCount(const QString& cleaned, const QStringList& terms) {
    if (terms.isEmpty()) return 0;
    const QString lower = cleaned.toLower();
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = lower.size();
    // Words are runs of letters and numbers of any script; a surrogate pair is one character.
    const auto isWordAt = [&](qsizetype at, qsizetype& width) {
        char32_t c = lower.at(at).unicode();
        width = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < n && lower.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower.at(at), lower.at(at + 1));
            width = 2;
        }
        return QChar::isLetterOrNumber(c);
    };
    while (i < n) {
        qsizetype width = 1;
        if (!isWordAt(i, width)) {
            i += width;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isWordAt(i, width)) i += width;
        const QStringView word = QStringView(lower).mid(start, i - start);
        for (const QString& term : terms)
            if (word.startsWith(term)) {
                // One hit settles the word, so "loves" counts once even when both "love" and
                // "loves" are terms.
                ++count;
                break;
            }
    }
    return count;
}

// Cuts the runs where matches begin and end and makes the matched pieces strong. Ranges are
// positions in the joined plain text, so a match may cross runs: with "In the be" and "ginning"
// and a range from 7 of length 9, the pieces are "In the ", a strong "be" and a strong "ginning".
QList<VaultKit::InlineRun> CompareCommentaryView::highlightMatches(const QList<VaultKit::InlineRun>& runs,
                                                                   const QStringList& terms) {
    if (terms.isEmpty()) return runs;
    const QString plain = VaultKit::InlineMarkdown::plainText(runs);
    const QList<desk::TextRange> ranges = desk::ResearchExcerpt::emphasised(plain, terms);
    if (ranges.isEmpty()) return runs;
    QList<VaultKit::InlineRun> out;
    qsizetype offset = 0;  // of the current run in the plain text
    // The first range not yet passed. It is not reset between runs, as a range may go on into the
    // next one; this relies on the ranges being in ascending order.
    qsizetype r = 0;
    for (const VaultKit::InlineRun& run : runs) {
        const qsizetype end = offset + run.text.size();
        qsizetype at = offset;
        // Each turn moves forward by at least one character, since the skip leaves only ranges
        // that end after the current position. A run with empty text yields no piece.
        while (at < end) {
            while (r < ranges.size() && ranges.at(r).start + ranges.at(r).length <= at) ++r;
            VaultKit::InlineRun piece = run;
            if (r < ranges.size() && ranges.at(r).start <= at) {
                const qsizetype stop = std::min(end, ranges.at(r).start + ranges.at(r).length);
                piece.text = run.text.mid(at - offset, stop - at);
                // Strong emphasis replaces the run's other inline styling over the word.
                piece.intents = VaultKit::InlineRun::strong;
                at = stop;
            } else {
                const qsizetype stop = r < ranges.size() ? std::min(end, ranges.at(r).start) : end;
                piece.text = run.text.mid(at - offset, stop - at);
                at = stop;
            }
            out.append(piece);
        }
        offset = end;
    }
    return out;
}

QString CompareCommentaryView::matchLabel(int count) {
    return count == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(count);
}

// --- Export ---

QString CompareCommentaryView::comparisonMarkdown(const QString& label,
                                                  const std::optional<QString>& verseText,
                                                  const QList<Column>& columns) {
    QString md = QStringLiteral("# ") + label + QStringLiteral(", compared\n\n");
    if (verseText) md += QStringLiteral("> ") + *verseText + QStringLiteral("\n\n");
    for (const Column& column : columns) {
        md += QStringLiteral("## ") + column.source.name + QStringLiteral("\n\n");
        // A column without entries keeps its heading and says so, rather than dropping out of the
        // comparison.
        md += column.entries.isEmpty() ? QStringLiteral("_No note on this verse._\n\n")
                                       : cleanedText(column) + QStringLiteral("\n\n");
    }
    return md;
}

// "John 3:16" becomes "Compare John 3.16.pdf", since Windows file names cannot hold a colon. The
// replacement works on a copy of the label.
QString CompareCommentaryView::proposedFileName(const QString& label) {
    return QStringLiteral("Compare ") + QString(label).replace(u':', u'.') + QStringLiteral(".pdf");
}

void CompareCommentaryView::exportMarkdown() {
    const QString label = referenceLabel(controller_, verse_);
    std::optional<QString> verseText;
    // The verse text is optional: a failed or empty lookup leaves it unset, and the export goes on
    // without the quote.
    try {
        const auto verses = controller_.reader().store().versesByID({verse_});
        if (!verses.isEmpty()) verseText = verses.first().text;
    } catch (const std::exception&) {
    }
    // Built before the dialog opens, so the file holds the comparison as it stood when the export
    // was asked for. The callback may run after this view is gone: it works from its own copies,
    // shares ownership of the dialogs and then passes a null parent to the failure message.
    const QString markdown = comparisonMarkdown(label, verseText, columns_);
    QPointer<CompareCommentaryView> self(this);
    std::shared_ptr<CompareExportDialogs> dialogs = dialogs_;
    dialogs->choosePDF(this, proposedFileName(label), [self, dialogs, markdown, label](const QString& path) {
        if (path.isEmpty()) return;
        try {
            VaultKit::NotePDF::exportPDF(markdown, label + QStringLiteral(", compared"), path,
                                         QStringLiteral("EB Garamond"), 12);
        } catch (const std::exception& error) {
            dialogs->showFailure(self, QStringLiteral("Could not export the comparison"),
                                 QString::fromUtf8(error.what()));
        }
    });
}

namespace {

class StandardDialogs : public CompareExportDialogs {
public:
    void choosePDF(QWidget* parent, const QString& proposedName, std::function<void(QString)> done) override {
        // Opens without blocking, so the callback runs after this method has returned. It hangs on
        // fileSelected, so a cancelled dialog never calls it.
        auto* dialog =
            new QFileDialog(parent, QString(), platform::AppPaths::documentsFolder() + u'/' + proposedName,
                            QStringLiteral("PDF (*.pdf)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("pdf"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [done = std::move(done)](const QString& path) { done(path); });
        dialog->open();
    }
    void showFailure(QWidget* parent, const QString& message, const QString& description) override {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
        box.setInformativeText(description);
        box.exec();
    }
};

}  // namespace

// One instance, made on first use and shared by all callers; it holds no state.
std::shared_ptr<CompareExportDialogs> CompareExportDialogs::standard() {
    static const std::shared_ptr<CompareExportDialogs> dialogs = std::make_shared<StandardDialogs>();
    return dialogs;
}

}  // namespace app
