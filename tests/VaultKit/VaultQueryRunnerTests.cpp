// The views' questions to the index, answered off the window's thread.
#include "VaultKit/VaultQueryRunner.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

#include <atomic>

using VaultKit::NoteRow;
using VaultKit::VaultIndex;
using VaultKit::VaultQueryRunner;

namespace {

class VaultQueryRunnerTest : public vaulttest::VaultModelFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it provides the vault. The two notes are then
        // written before opening, so the first pass indexes them and the tests start with a filled
        // index.
        VaultModelFixture::SetUp();
        write("Alpha.md", "# Alpha\n");
        write("Beta.md", "# Beta\n");
        openAndSettle();
    }
    VaultQueryRunner& runner() { return vault->queries(); }
};

// Returns a question that captures nothing, so it can run on another thread without sharing state
// with the test.
std::function<QStringList(VaultIndex&)> titles() {
    return [](VaultIndex& index) {
        QStringList found;
        for (const NoteRow& note : index.allNotes()) found.append(note.title);
        return found;
    };
}

}  // namespace

TEST_F(VaultQueryRunnerTest, AnswersOnTheAskingThreadFromAnotherThread) {
    VaultQueryRunner::Channel channel;
    QObject receiver;
    std::optional<QStringList> answer;
    QThread* askedOn = nullptr;
    QThread* answeredOn = nullptr;
    runner().ask<QStringList>(
        channel, &receiver,
        [&](VaultIndex& index) {
            // Written on the worker's thread and read by the test only after the answer has
            // arrived.
            askedOn = QThread::currentThread();
            return titles()(index);
        },
        [&](QStringList found) {
            answeredOn = QThread::currentThread();
            answer = found;
        });
    // The answer is delivered through this thread's event loop, which has not run since the
    // question was asked, so the question still counts as waiting.
    EXPECT_TRUE(channel.isWaiting());
    EXPECT_EQ(runner().waiting(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QStringList({"Alpha", "Beta"}));
    EXPECT_NE(askedOn, QThread::currentThread());
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_FALSE(channel.isWaiting());
    EXPECT_EQ(runner().waiting(), 0);
}

// Of the questions on one channel only the last is answered; a dropped channel, a receiver gone
// and a stopped runner get no answer; a question that fails gets the fallback.
TEST_F(VaultQueryRunnerTest, OnlyTheLastQuestionOfAChannelIsAnswered) {
    VaultQueryRunner::Channel channel;
    QObject receiver;
    QList<int> answers;
    // Each question replaces the one before it on the channel, so of 1 to 5 only 5 may reach the
    // list.
    for (int i = 1; i <= 5; ++i)
        runner().ask<int>(
            channel, &receiver, [i](VaultIndex&) { return i; }, [&](int n) { answers.append(n); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !channel.isWaiting(); }));
    // Gives an answer to one of the replaced questions a chance to arrive and spoil the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, QList<int>({5}));

    answers.clear();
    runner().ask<int>(
        channel, &receiver, [](VaultIndex&) { return 6; }, [&](int n) { answers.append(n); });
    channel.drop();
    auto gone = std::make_unique<QObject>();
    VaultQueryRunner::Channel other;
    runner().ask<int>(
        other, gone.get(), [](VaultIndex&) { return 7; }, [&](int n) { answers.append(n); });
    // The receiver dies after asking but before events are processed, so the answer 7 has nowhere
    // to go.
    gone.reset();
    VaultQueryRunner::Channel failing;
    runner().ask<int>(
        failing, &receiver,
        [](VaultIndex& index) {
            // The insert throws on the reading connection, so 8 is never returned and the fallback
            // of -1 is delivered instead.
            index.run("INSERT INTO notes(rel_path, title, mtime, hash) VALUES ('x.md', 'x', 0, '')");
            return 8;
        },
        [&](int n) { answers.append(n); }, -1);
    // Three channels are involved here, so the wait is on the runner's total and not on a single
    // channel.
    ASSERT_TRUE(testsupport::waitUntil([&] { return runner().waiting() == 0; }));
    EXPECT_EQ(answers, QList<int>({-1})) << "a reading connection refuses writes";
    EXPECT_FALSE(row("x.md").has_value());
}

// A question that became moot while it runs is stopped at its next step instead of running on.
TEST_F(VaultQueryRunnerTest, AMootQuestionStopsWhileItRuns) {
    VaultQueryRunner::Channel channel;
    QObject receiver;
    // Both flags are set on the worker's thread while the test's thread polls or reads them, hence
    // atomics. The plain bool below belongs to the answer, which would arrive on this thread.
    std::atomic<bool> running = false;
    std::atomic<bool> interrupted = false;
    bool answered = false;
    runner().ask<int>(
        channel, &receiver,
        [&](VaultIndex& index) {
            running = true;
            try {
                // Runs for a very long time unless stopped.
                index.rows<int>(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                    "SELECT count(*) FROM n",
                    {}, [](const VaultIndex::Row& r) { return int(r.int64(0)); });
            } catch (const std::exception&) {
                interrupted = true;
                // The catch only records the interruption. Throwing again lets the runner see the
                // question fail, as it would without the catch.
                throw;
            }
            return 1;
        },
        [&](int) { answered = true; });
    // Dropping the channel earlier could cancel the question before it began, and then stopping a
    // running one would go untested.
    ASSERT_TRUE(testsupport::waitUntil([&] { return running.load(); }));
    channel.drop();
    // The recursive query has no end of its own, so reaching zero here means that the drop stopped
    // it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return runner().waiting() == 0; }, 10000));
    EXPECT_TRUE(interrupted);
    EXPECT_FALSE(answered);
}

TEST_F(VaultQueryRunnerTest, AStoppedRunnerAnswersNothing) {
    VaultQueryRunner::Channel channel;
    QObject receiver;
    bool answered = false;
    runner().stop();
    runner().ask<int>(
        channel, &receiver, [](VaultIndex&) { return 1; }, [&](int) { answered = true; });
    // Waits for any work to end, then processes events, so an answer wrongly queued would be
    // delivered before the check.
    runner().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}
