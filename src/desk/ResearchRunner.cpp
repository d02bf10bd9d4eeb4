#include "desk/ResearchRunner.h"

#include "corpus/KJVStore.h"
#include "desk/Logging.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"

#include <QMetaObject>
#include <atomic>

namespace desk {

// What the worker owns: the recipe of its connections, then the connections themselves (made and
// used on the worker only), and the newest ticket, which the window's thread writes.
struct ResearchRunner::Lane {
    StoreRegistry::Copier copyStores;
    QString scripturePath;
    std::atomic<quint64> newest = 0;
    // Worker only.
    bool opened = false;
    std::unique_ptr<StoreRegistry> stores;
    std::unique_ptr<corpus::KJVStore> scripture;
    std::unique_ptr<ResearchSearch> search;

    void open() {
        opened = true;
        stores = copyStores();
        try {
            scripture = std::make_unique<corpus::KJVStore>(scripturePath);
        } catch (const std::exception& e) {
            qCWarning(deskLog) << "research scripture store not opened, no verses found:" << e.what();
        }
        search = std::make_unique<ResearchSearch>(*stores);
    }
};

ResearchRunner::ResearchRunner(const StoreRegistry& stores, const corpus::KJVStore& scripture,
                               QObject* parent)
    : QObject(parent), lane_(std::make_shared<Lane>()) {
    lane_->copyStores = stores.researchCopier();
    lane_->scripturePath = scripture.db()->fileName();
    // One worker: questions run one after another on the same connections.
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

ResearchRunner::~ResearchRunner() {
    lane_->newest = ~quint64(0);  // nothing queued starts, nothing running is delivered
    worker_.waitForDone();
}

quint64 ResearchRunner::ask(const QString& question) {
    const quint64 ticket = ++asked_;
    lane_->newest = ticket;
    // The task holds the lane and its own copy of the question; `this` outlives it (the destructor
    // waits for the worker), so the queued delivery may name it.
    worker_.start([lane = lane_, ticket, question, self = this] {
        if (lane->newest != ticket) return;  // superseded before it began
        if (!lane->opened) lane->open();
        ResearchResults results;
        if (lane->scripture) {
            try {
                results = lane->search->run(question, *lane->scripture, {});
            } catch (const std::exception& e) {
                qCWarning(deskLog) << "research failed, nothing shown:" << e.what();
            }
        }
        if (lane->newest != ticket) return;  // superseded while it ran
        QMetaObject::invokeMethod(
            self,
            [self, ticket, question, results = std::move(results)]() mutable {
                self->deliver(ticket, question, std::move(results));
            },
            Qt::QueuedConnection);
    });
    return ticket;
}

void ResearchRunner::deliver(quint64 ticket, const QString& question, ResearchResults results) {
    if (ticket != asked_) return;  // a newer question was asked meanwhile
    delivered_ = ticket;
    // As the search itself: no notes for a question too short to answer.
    if (notes_ && question.size() >= 2)
        results.notes = orNothing("notes search", [&] { return notes_(question); });
    emit answered(ticket, question, results);
}

}  // namespace desk
