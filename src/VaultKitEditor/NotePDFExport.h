#pragma once
#include <QObject>
#include <QPageSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

namespace VaultKit {

// One export of a note to PDF (NotePDF) on a thread of its own, so that the window goes on while a
// long note is laid out and drawn.
//
// States: made → start() → running: progressed(done, pages) after each page → one of finished("")
// (the file is written, through the audited writer), finished(reason) (nothing written) or, after
// cancel(), cancelled() (nothing written). Cancelling takes effect at the next stage or page.
// Destroying the export (its view closed, the quit) cancels it and waits for that point; no signal
// comes after destruction.
class NotePDFExport : public QObject {
    Q_OBJECT
public:
    NotePDFExport(QString markdown, QString title, QString destination, std::optional<QString> fontFamily,
                  double fontSize, QObject* parent = nullptr);
    ~NotePDFExport() override;

    // The paper is read here, on the caller's thread (the printer's settings), and the work begins.
    void start();
    void cancel();
    bool isRunning() const { return running_; }

signals:
    void progressed(int done, int pages);
    // Empty: the PDF is written; else why not.
    void finished(const QString& failure);
    void cancelled();

private:
    QString markdown_;
    QString title_;
    QString destination_;
    std::optional<QString> fontFamily_;
    double fontSize_;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool pool_;  // one thread; waited for on destruction
};

}  // namespace VaultKit
