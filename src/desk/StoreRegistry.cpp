#include "desk/StoreRegistry.h"

#include "desk/ModuleManager.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"

namespace desk {
namespace {

// Opens a store, leaving it absent when the file is missing or does not open.
template <typename Store>
std::unique_ptr<Store> openStore(const std::optional<QString>& path) {
    if (!path) return nullptr;
    try {
        return std::make_unique<Store>(*path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

StoreRegistry::StoreRegistry(bool uiTest) {
    dictionary_ = openStore<corpus::DictionaryStore>(ModuleManager::path("dictionaries"));
    strongs_ = openStore<corpus::StrongsStore>(ModuleManager::path("strongs"));
    commentary_ = openStore<corpus::CommentaryStore>(ModuleManager::path("commentary"));
    library_ = openStore<corpus::LibraryStore>(ModuleManager::path("library"));
    geo_ = openStore<corpus::GeoStore>(ModuleManager::path("geo"));
    apparatus_ = openStore<corpus::ApparatusStore>(platform::Resources::path("apparatus", "sqlite"));
    if (!uiTest) {
        const QString folder = platform::AppPaths::applicationSupport();
        vocab_ = openStore<corpus::VocabStore>(folder + "/vocab.sqlite");
        sessions_ = openStore<corpus::SessionStore>(folder + "/sessions.sqlite");
    }
}

StoreRegistry::~StoreRegistry() = default;

const QList<corpus::TopicSummary>& StoreRegistry::topicIndex() {
    if (!topicIndex_) {
        topicIndex_.emplace();
        if (apparatus_) {
            try {
                *topicIndex_ = apparatus_->allTopics();
            } catch (const std::exception&) {
                topicIndex_->clear();
            }
        }
    }
    return *topicIndex_;
}

} // namespace desk
