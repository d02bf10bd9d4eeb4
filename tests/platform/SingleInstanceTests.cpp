#include "platform/SingleInstance.h"
#include "platform/SystemSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QUuid>
#include <QtConcurrent/QtConcurrent>

using namespace platform;

TEST(SingleInstance, SecondInstanceForwardsArgumentsAndReadsTheAnswer) {
    const QString name = "tovramere-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    first.setHandler([](const QStringList& args) { return "Opened " + args.value(0) + ".\nextra"; });

    SingleInstance second(name);
    EXPECT_FALSE(second.listen());  // the first one owns the name

    // The client blocks, so it runs off the main thread while the server answers here.
    auto answer = QtConcurrent::run([name] { return SingleInstance::forward(name, {"Romans 1", "é"}); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.isFinished(); }, 10000));
    EXPECT_EQ(answer.result(), QString("Opened Romans 1. extra"));
}

TEST(SingleInstance, NoRunningInstanceGivesNoAnswer) {
    EXPECT_FALSE(
        SingleInstance::forward("tovramere-test-nobody-" + QUuid::createUuid().toString(), {"x"}, 300));
}

TEST(SystemSearch, RecordingPublisherReplacesAndRemoves) {
    RecordingSystemSearch search;
    search.index({{"note:a.md", "notes", "A", "one"}, {"note:b.md", "notes", "B", "two"}});
    search.index({{"note:a.md", "notes", "A2", "three"}});
    ASSERT_EQ(search.items().size(), 2);
    EXPECT_EQ(search.items().last().title, "A2");
    search.remove({"note:b.md"});
    EXPECT_EQ(search.items().size(), 1);
    search.removeDomain("notes");
    EXPECT_TRUE(search.items().isEmpty());
}
