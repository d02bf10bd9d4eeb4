#include "platform/SingleInstance.h"
#include "platform/SystemSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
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

TEST(SingleInstance, DefaultNameLivesInThePrivateRuntimeFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString name = SingleInstance::defaultName();
    EXPECT_EQ(name, dir.path() + "/tovramere-study.socket");
    SingleInstance first(name);
    EXPECT_TRUE(first.listen());
    EXPECT_TRUE(QFile::exists(name));
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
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
