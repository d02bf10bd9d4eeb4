#include "app/popovers/CrossRefsPresenter.h"

#include "corpus/VerseRef.h"

#include <exception>

namespace app {

std::optional<QString> CrossRefsPresenter::verseText(std::int64_t verseID, const corpus::KJVStore& store) {
    const auto [book, chapter, verse] = corpus::VerseRef::decode(verseID);
    if (book < 1 || book > 66 || verse < 1) return std::nullopt;
    try {
        for (const corpus::Verse& v : store.chapter(book, chapter))
            if (v.verse == verse) return v.text;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace app
