#include "SemanticFixture.h"
#include "corpus/KJVStore.h"
#include "desk/StoreRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

using desk::StoreRegistry;
using Semantic = StoreRegistry::ResearchResults::Semantic;

namespace {

// The scripture of the research fixture in `folder`, made the resource folder; returns its path.
QString researchScripture(const QString& folder) {
    platform::Resources::setFolderOverride(folder);
    const QString kjv = folder + "/kjv_core.sqlite";
    testsupport::buildDatabase(kjv, "kjv_core.sql");
    testsupport::runSQL(kjv, testsupport::readFixture("research_kjv.sql"));
    return kjv;
}

}  // namespace

// The desk's research search with the real semantic engine over a research index installed in a
// temporary modules folder.
TEST(ResearchRegistry, TheInstalledIndexWarmsUpAndItsVersesAreFused) {
    testsupport::TempHome home;
    QTemporaryDir resources;
    const corpus::KJVStore scripture(researchScripture(resources.path()));
    QDir().mkpath(platform::AppPaths::modulesFolder());
    semanticfixture::writeFixtureIndex(
        platform::AppPaths::modulesFolder() + "/research.sqlite",
        {{1001003, "Let there be light"}, {19023002, "The Lord is my shepherd"}});

    // Occupy every pool thread so that the warm-up cannot start before the first question.
    QThreadPool* pool = QThreadPool::globalInstance();
    auto release = std::make_shared<QSemaphore>();
    const int blockers = pool->maxThreadCount();
    for (int i = 0; i < blockers; ++i) pool->start([release] { release->acquire(); });
    bool released = false;
    const auto unblock = qScopeGuard([&] {
        if (!released) release->release(blockers);  // also when an assertion ends the test early
    });
    StoreRegistry registry(false);
    ASSERT_NE(registry.semantic(), nullptr);
    const QString question = "light";
    EXPECT_EQ(registry.research(question, scripture, {}).semantic, Semantic::loading);
    release->release(blockers);
    released = true;

    ASSERT_TRUE(testsupport::waitUntil([&] { return registry.semantic()->isReady(); }, 30000))
        << registry.semantic()->failureMessage().value_or("").toStdString();
    ASSERT_EQ(scripture.search(question, 30).size(), 1);  // the word search finds Genesis 1:3 only
    const StoreRegistry::ResearchResults r = registry.research(question, scripture, {});
    EXPECT_EQ(r.semantic, Semantic::on);
    QList<std::int64_t> ids;
    for (const corpus::Verse& v : r.verses) ids.append(v.id);
    EXPECT_EQ(ids.first(), 1001003);  // found by both searches
    EXPECT_TRUE(ids.contains(19023002)) << "the verse only meaning found";
    EXPECT_TRUE(
        QFile::exists(platform::AppPaths::modulesFolder() + "/research-model/model.mlmodelc/weights.bin"));
    platform::Resources::setFolderOverride({});
}

// The application asks for the warm-up after its first paint: until then (or the first question)
// nothing of the engine is loaded or compiled.
TEST(ResearchRegistry, AWarmUpOnRequestWaitsForTheRequestOrTheFirstQuestion) {
    QTemporaryDir resources;
    const corpus::KJVStore scripture(researchScripture(resources.path()));
    for (const bool byQuestion : {false, true}) {
        testsupport::TempHome home;
        QDir().mkpath(platform::AppPaths::modulesFolder());
        semanticfixture::writeFixtureIndex(platform::AppPaths::modulesFolder() + "/research.sqlite",
                                           {{1001003, "Let there be light"}});
        const QString compiled =
            platform::AppPaths::modulesFolder() + "/research-model/model.mlmodelc/weights.bin";
        StoreRegistry registry(false, StoreRegistry::SemanticWarmUp::onRequest);
        ASSERT_NE(registry.semantic(), nullptr) << byQuestion;
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_FALSE(registry.semantic()->isReady()) << byQuestion;
        EXPECT_FALSE(QFile::exists(compiled)) << byQuestion;
        if (byQuestion) {
            EXPECT_EQ(registry.research("light", scripture, {}).semantic, Semantic::loading);
        } else {
            registry.warmUpSemantic();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return registry.semantic()->isReady(); }, 30000))
            << byQuestion;
        EXPECT_TRUE(QFile::exists(compiled)) << byQuestion;
        EXPECT_EQ(registry.research("light", scripture, {}).semantic, Semantic::on) << byQuestion;
    }
    platform::Resources::setFolderOverride({});
}
