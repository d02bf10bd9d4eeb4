/*
 * Measures how long a thread's Qt event loop is held up, by recording the gaps between ticks of a
 * 1 ms timer. Beside each gap it keeps the CPU time the thread used, which separates working from
 * waiting. start() takes the baselines and must run on the thread to be watched; stop() records
 * the last gap, after which the figures can be read. If TOVRAMERE_STALL_STACKS is a positive
 * number of milliseconds, a second thread watches the last tick and signals the stalled thread to
 * print its stack.
 */
#include "StallWatch.h"

#include "BenchSupport.h"

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace benchsupport {

namespace {
qint64 threadCPUNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The watched thread writes its own stack when the sampler signals it (only it can unwind itself).
void writeStack(int) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor; backtrace_symbols would call malloc, which could deadlock
    // if the signal interrupted an allocation.
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    const char end[] = "-- end of stack\n";
    (void)!write(STDERR_FILENO, end, sizeof end - 1);
}
}  // namespace

StallWatch::StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &StallWatch::tick);
}

// Destroying a std::thread that is still joinable ends the process, and the sampler reads this
// object's members, so it has to finish first.
StallWatch::~StallWatch() {
    sampling_ = false;
    if (sampler_) sampler_->join();
}

void StallWatch::start() {
    gaps_.clear();
    busy_.clear();
    clock_.start();
    last_ = clock_.nsecsElapsed();
    lastBusy_ = threadCPUNanoseconds();
    lastTick_ = last_;
    timer_.start();
    const int everyMs = qEnvironmentVariableIntValue("TOVRAMERE_STALL_STACKS");
    if (everyMs > 0 && !sampler_) {
        // Installed before the sampler exists, because an unhandled SIGUSR2 terminates the
        // process.
        signal(SIGUSR2, writeStack);
        sampling_ = true;
        // pthread_self() is evaluated here, in the capture, so it names the thread calling start()
        // and not the sampler.
        sampler_ = std::make_unique<std::thread>([this, everyMs, watched = pthread_self()] {
            qint64 sampledAt = -1;
            while (sampling_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const qint64 tick = lastTick_, now = clock_.nsecsElapsed();
                if (tick < 0 || now - tick < everyMs * 1'000'000LL) continue;
                // Spaces out repeated samples of one stall: with 50 ms and the last tick at 0,
                // stacks come at about 50, 100 and 150 ms. A new tick makes sampledAt older than
                // tick, so the next stall is judged by the line above alone.
                if (sampledAt >= tick && now - sampledAt < everyMs * 1'000'000LL) continue;
                sampledAt = now;
                std::fprintf(stderr, "stall stack at %lld ms\n", (now - tick) / 1'000'000);
                pthread_kill(watched, SIGUSR2);
            }
        });
    }
}

void StallWatch::stop() {
    // The time since the last tick counts too: a stall at the very end is a stall.
    tick();
    timer_.stop();
    sampling_ = false;
    if (sampler_) sampler_->join();
    sampler_.reset();
}

void StallWatch::tick() {
    const qint64 now = clock_.nsecsElapsed(), busy = threadCPUNanoseconds();
    if (last_ >= 0) {
        gaps_.push_back(double(now - last_) / 1e6);
        busy_.push_back(double(busy - lastBusy_) / 1e6);
    }
    last_ = now;
    lastBusy_ = busy;
    lastTick_ = now;
}

double StallWatch::longestMs() const {
    return gaps_.empty() ? 0 : *std::max_element(gaps_.begin(), gaps_.end());
}

// This maximum may come from a different gap than longestMs().
double StallWatch::longestBusyMs() const {
    return busy_.empty() ? 0 : *std::max_element(busy_.begin(), busy_.end());
}

double StallWatch::p99Ms() const { return percentile(gaps_, 0.99); }

}  // namespace benchsupport
