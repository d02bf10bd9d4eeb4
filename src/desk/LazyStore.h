#pragma once
#include "desk/Logging.h"

#include <QFileInfo>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace desk {

// A store opened at its first use, once, whichever thread asks first. Opening a database reads its
// header and schema from disk (and a new user database costs synced writes), so a store the first
// frame does not read is not opened before it. Absent (null) when there is no file to open or it
// does not open; the failure is logged once.
template <typename Store>
class LazyStore {
public:
    LazyStore() = default;
    LazyStore(const LazyStore&) = delete;
    LazyStore& operator=(const LazyStore&) = delete;

    // The file to open; set before the first get().
    void setPath(std::optional<QString> path) { path_ = std::move(path); }

    Store* get() const {
        std::call_once(once_, [this] {
            store_ = open();
            opened_.store(true, std::memory_order_release);
        });
        return store_.get();
    }

    // Whether the store is there to use, without opening it: opened, or not yet asked for and its
    // file is there.
    bool present() const {
        if (opened_.load(std::memory_order_acquire)) return store_ != nullptr;
        return path_ && QFileInfo(*path_).isFile();
    }

private:
    std::unique_ptr<Store> open() const {
        if (!path_) return nullptr;
        try {
            return std::make_unique<Store>(*path_);
        } catch (const std::exception& e) {
            qCWarning(deskLog) << *path_ << "not opened:" << e.what();
            return nullptr;
        }
    }

    std::optional<QString> path_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<Store> store_;
    mutable std::atomic<bool> opened_ = false;
};

}  // namespace desk
