/*
 * Drives screenshot coroutines from the event loop. start() stores a task in the list and resumes
 * it through a zero timer, each wait resumes it through another timer, and the final suspension
 * either passes control to the awaiting task or calls `finished`. The list owns the outermost
 * frames, so an entry must stay until its coroutine is suspended for good.
 */
#include "tools/probes/ShootSequencer.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cmath>
#include <exception>

namespace desk {

namespace {
Q_LOGGING_CATEGORY(shootLog, "tovramere.capture")
}

ShootTask ShootTask::promise_type::get_return_object() noexcept {
    return ShootTask(Handle::from_promise(*this));
}

std::coroutine_handle<> ShootTask::promise_type::Final::await_suspend(
    std::coroutine_handle<promise_type> handle) noexcept {
    promise_type& promise = handle.promise();
    // Returning the handle resumes the awaiting task directly, without nesting another resume()
    // call on the stack.
    if (promise.continuation) return promise.continuation;
    if (promise.finished) {
        const std::function<void()> finished = std::move(promise.finished);
        finished();
    }
    return std::noop_coroutine();
}

void ShootTask::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(shootLog) << "screenshot step failed:" << e.what();
    } catch (...) {
        qCWarning(shootLog) << "screenshot step failed";
    }
}

ShootTask::~ShootTask() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> ShootTask::await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
}

ShootSequencer::ShootSequencer(double timeScale, QObject* parent) : QObject(parent) {
    setTimeScale(timeScale);
}

ShootSequencer::~ShootSequencer() = default;

int ShootSequencer::milliseconds(double seconds) const {
    const double ms = seconds * 1000.0 * timeScale_;
    // Written as a negated test so that NaN also gives 0. 0.25 seconds at scale 0.5 gives 125, and
    // anything above an hour is cut to one hour.
    if (!(ms > 0)) return 0;
    return ms > 3'600'000 ? 3'600'000 : int(std::lround(ms));
}

void ShootSequencer::Wait::await_suspend(std::coroutine_handle<> handle) const {
    // The sequencer is the timer's context object, so a pending resume is cancelled when it is
    // destroyed and cannot touch a frame that went with it.
    QTimer::singleShot(ms, sequencer, [handle] { handle.resume(); });
}

void ShootSequencer::start(ShootTask task, std::function<void()> done) {
    if (!task.handle_) return;
    tasks_.push_back(std::move(task));
    // A list iterator stays valid while other tasks are added or erased, so the callback can keep
    // it for the later erase.
    auto entry = std::prev(tasks_.end());
    ShootTask::Handle handle = entry->handle_;
    handle.promise().finished = [this, entry, done = std::move(done)] {
        // The frame goes on the next pass, once it has left its last suspension.
        QTimer::singleShot(0, this, [this, entry] { tasks_.erase(entry); });
        if (done) done();
    };
    QTimer::singleShot(0, this, [handle] { handle.resume(); });
}

}  // namespace desk
