// The comparison's shared find and its export to PDF.
#include "app/commentary/CompareCommentaryView.h"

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

namespace State = desk::CompareCommentaryState;

// Exports the comparison as a PDF: the verse label, the verse text if it can be read, and the
// columns become Markdown, which is rendered to the path the user picks. The dialogs sit behind
// CompareExportDialogs, and the standard ones open without blocking, so the export runs in a
// callback after this method has returned. The callback therefore carries its own copies of the
// label and Markdown, and a later change of verse does not alter what is written.
void CompareCommentaryView::exportMarkdown() {
    const QString label = State::referenceLabel(controller_.reader().canon(), verse_);
    std::optional<QString> verseText;
    try {
        // The verse text is optional: an unknown verse or a failed read leaves it unset, and the
        // export goes on without it.
        const auto verses = controller_.reader().store().versesByID({verse_});
        if (!verses.isEmpty()) verseText = verses.first().text;
    } catch (const std::exception&) {
    }
    const QString markdown = State::comparisonMarkdown(label, verseText, columns_);
    // The view may close while the dialog is open. The guarded pointer then becomes null, and a
    // failure message simply has no parent.
    QPointer<CompareCommentaryView> self(this);
    std::shared_ptr<CompareExportDialogs> dialogs = dialogs_;
    dialogs->choosePDF(this, State::proposedFileName(label),
                       [self, dialogs, markdown, label](const QString& path) {
                           // An empty path means no file was chosen.
                           if (path.isEmpty()) return;
                           try {
                               VaultKit::NotePDF::exportPDF(markdown, label + QStringLiteral(", compared"),
                                                            path, QStringLiteral("EB Garamond"), 12);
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
        auto* dialog =
            new QFileDialog(parent, QString(), platform::AppPaths::documentsFolder() + u'/' + proposedName,
                            QStringLiteral("PDF (*.pdf)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("pdf"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Cancelling emits no fileSelected, so done is not called at all, and the dialog deletes
        // itself on closing.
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

std::shared_ptr<CompareExportDialogs> CompareExportDialogs::standard() {
    // Created on first use and shared by every view that asks for the standard dialogs.
    static const std::shared_ptr<CompareExportDialogs> dialogs = std::make_shared<StandardDialogs>();
    return dialogs;
}

}  // namespace app
