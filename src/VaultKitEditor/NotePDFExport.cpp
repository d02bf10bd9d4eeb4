/*
 * Renders a note to PDF and writes the file on a worker thread. start() queues one task, which
 * reads the note from the members and watches the shared cancel flag. Progress and the one
 * outcome, cancelled or finished, come back as calls queued to this object's thread, so that
 * thread needs a running event loop.
 */
#include "VaultKitEditor/NotePDFExport.h"

#include "VaultKitEditor/NotePDF.h"
#include "platform/SaveFile.h"

#include <QMetaObject>

namespace VaultKit {

NotePDFExport::NotePDFExport(QString markdown, QString title, QString destination,
                             std::optional<QString> fontFamily, double fontSize, QObject* parent)
    : QObject(parent),
      markdown_(std::move(markdown)),
      title_(std::move(title)),
      destination_(std::move(destination)),
      fontFamily_(std::move(fontFamily)),
      fontSize_(fontSize) {
    pool_.setMaxThreadCount(1);
}

// The flag is set before the wait, so the wait ends at the render's next check instead of after
// the whole note.
NotePDFExport::~NotePDFExport() {
    *cancel_ = true;
    pool_.waitForDone();
}

void NotePDFExport::cancel() { *cancel_ = true; }

void NotePDFExport::start() {
    if (running_) return;
    running_ = true;
    const QPageSize paper = NotePDF::paper();
    pool_.start([this, paper, cancel = cancel_] {
        // Each outcome is posted to this object: the destructor waits for this task, and posted
        // calls die with their object.
        const auto post = [this](std::function<void()> call) {
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
        };
        QString failure;
        try {
            const QByteArray bytes =
                NotePDF::render(markdown_, title_, fontFamily_, fontSize_, paper, cancel.get(),
                                [this, post](int done, int pages) {
                                    post([this, done, pages] { emit progressed(done, pages); });
                                });
            // The render last checks the flag before drawing the final page; a cancel during that
            // page is caught here, before the destination is written.
            if (*cancel) throw NotePDF::Cancelled();
            try {
                platform::SaveFile::write(destination_, bytes);
            } catch (const platform::FileWriteError&) {
                failure = QStringLiteral("the print operation failed");
            }
        } catch (const NotePDF::Cancelled&) {
            return post([this] {
                running_ = false;
                emit cancelled();
            });
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            // An empty string tells finished that the export succeeded, so an error without text
            // is given one.
            if (failure.isEmpty()) failure = QStringLiteral("the print operation failed");
        }
        post([this, failure] {
            running_ = false;
            emit finished(failure);
        });
    });
}

}  // namespace VaultKit
