#pragma once
#include <QObject>
#include <coroutine>
#include <functional>
#include <list>

namespace desk {

// One step list of the screenshot mode, written as a coroutine. Each `co_await sequencer.wait(s)`
// ends a step; the next one runs from the event loop when a single-shot timer fires on the main
// thread, so the window draws, the views react and the models' debounced work runs between steps.
// Nothing ever blocks the event loop. A task awaited inside another runs to its end before the
// outer one goes on; a task does nothing until it is awaited or started by a sequencer.
class ShootTask {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        // Told when a started (outermost) task has ended.
        std::function<void()> finished;

        ShootTask get_return_object() noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // A step that throws ends its task; the task that awaited it goes on.
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    ShootTask(ShootTask&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    ShootTask& operator=(ShootTask&&) = delete;
    ShootTask(const ShootTask&) = delete;
    ~ShootTask();

    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    friend class ShootSequencer;
    explicit ShootTask(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Runs screenshot tasks on the main thread and paces them. Every wait is the designed number of
// seconds times the time scale (1 in a real run; tests shorten it, 0 runs each step on the next
// pass of the event loop). Tasks still running when the sequencer goes are dropped with it.
class ShootSequencer : public QObject {
    Q_OBJECT
public:
    explicit ShootSequencer(double timeScale = 1.0, QObject* parent = nullptr);
    ~ShootSequencer() override;

    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 0; }
    int milliseconds(double seconds) const;

    struct Wait {
        ShootSequencer* sequencer;
        int ms;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}
    };
    Wait wait(double seconds) { return Wait{this, milliseconds(seconds)}; }

    // Starts the task from the next pass of the event loop and returns at once; `done` is told
    // when the task has ended.
    void start(ShootTask task, std::function<void()> done = {});
    bool isRunning() const { return !tasks_.empty(); }

private:
    double timeScale_;
    std::list<ShootTask> tasks_;
};

}  // namespace desk
