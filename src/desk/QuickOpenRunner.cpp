/*
 * Runs each query as a task on a one-thread pool and hands the rows back through a queued call.
 * The ticket is compared before the search, after it and again on delivery, so only the newest
 * query is answered.
 */
#include "desk/QuickOpenRunner.h"

#include "desk/Logging.h"

#include <QMetaObject>
#include <atomic>

namespace desk {

struct QuickOpenRunner::Lane {
    StoreRegistry::Copier copyStores;
    corpus::Canon canon;
    std::atomic<quint64> newest = 0;
    // Worker only.
    bool opened = false;
    // No lock guards these two: the pool runs one task at a time.
    std::unique_ptr<StoreRegistry> stores;
};

QuickOpenRunner::QuickOpenRunner(StoreRegistry::Copier copyStores, corpus::Canon canon, QObject* parent)
    : QObject(parent), lane_(std::make_shared<Lane>()) {
    lane_->copyStores = std::move(copyStores);
    lane_->canon = std::move(canon);
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

QuickOpenRunner::~QuickOpenRunner() {
    // No ticket given out equals this value, so waiting tasks return at once. The wait must end
    // before the object goes, because tasks hold a plain pointer to it.
    lane_->newest = ~quint64(0);
    worker_.waitForDone();
}

quint64 QuickOpenRunner::ask(const QString& query) {
    const quint64 ticket = ++asked_;
    lane_->newest = ticket;
    worker_.start([lane = lane_, ticket, query, self = this] {
        if (lane->newest != ticket) return;  // superseded before it began
        if (!lane->opened) {
            // Set before the attempt, so a failed opening is not repeated; verse rows still come.
            lane->opened = true;
            try {
                if (lane->copyStores) lane->stores = lane->copyStores();
            } catch (const std::exception& e) {
                qCWarning(deskLog) << "quick open stores not opened, no lexicon rows:" << e.what();
            }
        }
        QuickOpen::CorpusRows rows =
            QuickOpen::corpusRows(query, lane->stores ? lane->stores->strongs() : nullptr, lane->canon);
        if (lane->newest != ticket) return;  // superseded while it ran
        QMetaObject::invokeMethod(
            self,
            [self, ticket, query, rows = std::move(rows)] {
                if (ticket != self->asked_) return;
                // Updated before the signal, so a slot that calls busy() already sees false.
                self->delivered_ = ticket;
                emit self->answered(ticket, query, rows);
            },
            Qt::QueuedConnection);
    });
    return ticket;
}

}  // namespace desk
