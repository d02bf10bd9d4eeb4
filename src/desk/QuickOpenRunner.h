#pragma once
#include "desk/QuickOpenResult.h"
#include "desk/StoreRegistry.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace desk {

// Finds the quick-open palette's corpus rows (the verse a query names, the lexicon entries) off the
// window's thread, so that typing never waits for the Strong's store.
//
// State: idle, or finding one query's rows on its own worker thread while newer ones may be asked.
// - ask() returns at once with a ticket; the query runs on the worker with a Strong's store of its
//   own (a copy of the registry's corpus stores, opened on the worker at its first query), then
//   `answered` is emitted on the window's thread.
// - A newer ask() supersedes every older one: a query still waiting never runs, one running is
//   finished but never delivered.
// - The destructor waits for the running query; nothing the worker reads is owned elsewhere.
class QuickOpenRunner : public QObject {
    Q_OBJECT
public:
    QuickOpenRunner(StoreRegistry::Copier copyStores, corpus::Canon canon, QObject* parent = nullptr);
    ~QuickOpenRunner() override;

    quint64 ask(const QString& query);
    bool busy() const { return delivered_ != asked_; }

signals:
    void answered(quint64 ticket, const QString& query, const desk::QuickOpen::CorpusRows& rows);

private:
    struct Lane;
    std::shared_ptr<Lane> lane_;
    QThreadPool worker_;
    quint64 asked_ = 0;
    quint64 delivered_ = 0;
};

}  // namespace desk
