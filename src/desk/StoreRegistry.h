#pragma once
#include "corpus/ApparatusStore.h"
#include "corpus/CommentaryStore.h"
#include "corpus/DictionaryStore.h"
#include "corpus/GeoStore.h"
#include "corpus/LibraryStore.h"
#include "corpus/SessionStore.h"
#include "corpus/StrongsStore.h"
#include "corpus/VocabStore.h"

#include <QList>
#include <memory>
#include <optional>

namespace desk {

// Owner of every corpus and user database except the scripture store. Decides once per launch which
// file each store opens (an installed module, a built-in resource, or a user database); a store that
// cannot be opened is absent (null) and the features that need it show nothing.
class StoreRegistry {
public:
    // uiTest: the user databases stay absent.
    explicit StoreRegistry(bool uiTest);
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    corpus::DictionaryStore* dictionary() const { return dictionary_.get(); }
    corpus::StrongsStore* strongs() const { return strongs_.get(); }
    corpus::ApparatusStore* apparatus() const { return apparatus_.get(); }
    corpus::CommentaryStore* commentary() const { return commentary_.get(); }
    corpus::LibraryStore* library() const { return library_.get(); }
    corpus::GeoStore* geo() const { return geo_.get(); }
    corpus::VocabStore* vocab() const { return vocab_.get(); }
    corpus::SessionStore* sessions() const { return sessions_.get(); }

    // All topics once each, read on first use and cached for the process (empty on failure).
    const QList<corpus::TopicSummary>& topicIndex();

private:
    std::unique_ptr<corpus::DictionaryStore> dictionary_;
    std::unique_ptr<corpus::StrongsStore> strongs_;
    std::unique_ptr<corpus::ApparatusStore> apparatus_;
    std::unique_ptr<corpus::CommentaryStore> commentary_;
    std::unique_ptr<corpus::LibraryStore> library_;
    std::unique_ptr<corpus::GeoStore> geo_;
    std::unique_ptr<corpus::VocabStore> vocab_;
    std::unique_ptr<corpus::SessionStore> sessions_;
    std::optional<QList<corpus::TopicSummary>> topicIndex_;
};

} // namespace desk
