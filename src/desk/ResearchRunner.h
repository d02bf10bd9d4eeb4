#pragma once
#include "desk/ResearchResults.h"
#include "desk/ResearchSearch.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace corpus {
class KJVStore;
}

namespace desk {

class StoreRegistry;

// Answers research questions off the window's thread, so that typing never waits for the stores.
//
// State: idle, or answering one question on its own worker thread while newer ones may be asked.
// - ask() returns at once with a ticket; the question runs on the worker with connections of its own
//   (a copy of the registry's corpus stores and of the reader's scripture store, opened on the worker
//   at its first question, shared with nothing on the window's thread), then `answered` is emitted on
//   the window's thread.
// - A newer ask() supersedes every older one: a question still waiting is never run, one running is
//   finished but never delivered. Only the newest ticket's answer is emitted.
// - The notes part (the vault index belongs to the window's thread) is added when the answer arrives.
// - The destructor waits for the running question; nothing the worker reads is owned elsewhere.
class ResearchRunner : public QObject {
    Q_OBJECT
public:
    // `stores` and `scripture` lend the files to open (and the shared semantic search); neither is
    // read after the constructor.
    ResearchRunner(const StoreRegistry& stores, const corpus::KJVStore& scripture, QObject* parent = nullptr);
    ~ResearchRunner() override;

    void setNotesSearch(ResearchSearch::NotesSearch notes) { notes_ = std::move(notes); }
    // Starts answering `question` and returns its ticket (counting up from 1).
    quint64 ask(const QString& question);
    // True from an ask() until its answer (or a newer one's) has been emitted.
    bool busy() const { return delivered_ != asked_; }

signals:
    void answered(quint64 ticket, const QString& question, const desk::ResearchResults& results);

private:
    struct Lane;
    void deliver(quint64 ticket, const QString& question, desk::ResearchResults results);

    std::shared_ptr<Lane> lane_;
    QThreadPool worker_;
    ResearchSearch::NotesSearch notes_;
    quint64 asked_ = 0;
    quint64 delivered_ = 0;
};

}  // namespace desk
