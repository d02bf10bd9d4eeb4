#include "desk/StoreRegistry.h"

#include "desk/ModuleManager.h"
#include "desk/StoreFallback.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

namespace desk {

size_t qHash(const NoteHitLite& hit, size_t seed) noexcept {
    return qHashMulti(seed, hit.id, hit.title, hit.relPath, hit.excerpt);
}

StoreRegistry::StoreRegistry(bool uiTest, SemanticWarmUp warmUp) : StoreRegistry(uiTest, {}, warmUp) {}

StoreRegistry::StoreRegistry(bool uiTest, semantic::SemanticSearch::Loader semanticLoader,
                             SemanticWarmUp warmUp) {
    paths_ = {ModuleManager::path("dictionaries"), ModuleManager::path("strongs"),
              ModuleManager::path("commentary"), ModuleManager::path("library"),
              platform::Resources::path("apparatus", "sqlite")};
    placeCorpusStores();
    geo_.setPath(ModuleManager::path("geo"));

    const QString modules = platform::AppPaths::modulesFolder();
    // An installed research index wins; else the copy built with the application, when the build
    // put one among its resources (only once the evaluation showed that it helps).
    QString researchIndex = modules + "/research.sqlite";
    if (!QFileInfo(researchIndex).isFile())
        researchIndex = platform::Resources::path("research", "sqlite").value_or(researchIndex);
    if (!uiTest) {
        // Creating the search opens nothing. With no index anywhere yet it waits at the modules
        // folder's path, so that an index installed from the data-modules sheet is taken up at once
        // by every copy of this registry (they share the search).
        semantic_ = std::make_shared<semantic::SemanticSearch>(researchIndex, modules + "/research-model",
                                                               std::move(semanticLoader));
        if (warmUp == SemanticWarmUp::atOnce) warmUpSemantic();
    }

    if (!uiTest) {
        const QString userFolder = platform::AppPaths::applicationSupport();
        sessions_.setPath(userFolder + "/sessions.sqlite");
        vocab_.setPath(userFolder + "/vocab.sqlite");
    }
}

StoreRegistry::Present StoreRegistry::present() const {
    return {dictionary_.present(), strongs_.present(), apparatus_.present(),
            commentary_.present(), library_.present(), geo_.present()};
}

void StoreRegistry::placeCorpusStores() {
    dictionary_.setPath(paths_.dictionary);
    strongs_.setPath(paths_.strongs);
    commentary_.setPath(paths_.commentary);
    library_.setPath(paths_.library);
    apparatus_.setPath(paths_.apparatus);
}

void StoreRegistry::loadSemantic() {
    // The engine loads on a pool thread. The task holds its own reference, so a registry destroyed
    // mid-load leaves the load to finish on its own.
    QThreadPool::globalInstance()->start([search = semantic_] {
        QThread* thread = QThread::currentThread();
        thread->setPriority(QThread::LowPriority);
        search->load();
        thread->setPriority(QThread::NormalPriority);
    });
}

semantic::SemanticSearch* StoreRegistry::semantic() const {
    if (!semantic_ || (!semantic_->isReady() && !QFileInfo(semantic_->indexPath()).isFile())) return nullptr;
    return semantic_.get();
}

void StoreRegistry::warmUpSemantic() {
    // Every research question asks: once started, it costs no look at the disk.
    if (!semantic_ || semanticStarted_->load()) return;
    if (!QFileInfo(semantic_->indexPath()).isFile() || semanticStarted_->exchange(true)) return;
    loadSemantic();
}

bool StoreRegistry::researchIndexInstalled() {
    // Only a search still waiting for its index takes it now; one running on the bundled index
    // keeps it until the next launch, as every other module does.
    if (!semantic_ || semantic_->isReady() || !QFileInfo(semantic_->indexPath()).isFile() ||
        semantic_->indexPath() != platform::AppPaths::modulesFolder() + "/research.sqlite")
        return false;
    semanticStarted_->store(true);
    loadSemantic();
    return true;
}

StoreRegistry::StoreRegistry(const Paths& paths, std::shared_ptr<semantic::SemanticSearch> semantic,
                             std::shared_ptr<std::atomic<bool>> semanticStarted)
    : paths_(paths), semantic_(std::move(semantic)), semanticStarted_(std::move(semanticStarted)) {
    placeCorpusStores();
}

StoreRegistry::~StoreRegistry() = default;

StoreRegistry::Copier StoreRegistry::researchCopier() const {
    return [paths = paths_, semantic = semantic_, started = semanticStarted_] {
        return std::unique_ptr<StoreRegistry>(new StoreRegistry(paths, semantic, started));
    };
}

const QList<corpus::TopicSummary>& StoreRegistry::topicIndex() {
    if (!topicIndex_) {
        topicIndex_.emplace();
        if (corpus::ApparatusStore* apparatus = apparatus_.get())
            *topicIndex_ = orNothing("topic list", [&] { return apparatus->allTopics(); });
    }
    return *topicIndex_;
}

ResearchResults StoreRegistry::research(const QString& question, const corpus::KJVStore& scripture,
                                        const NotesSearch& searchNotes) {
    if (!research_) research_ = std::make_unique<ResearchSearch>(*this);
    warmUpSemantic();  // a question before the window's first paint starts it too
    return research_->run(question, scripture, searchNotes);
}

}  // namespace desk
