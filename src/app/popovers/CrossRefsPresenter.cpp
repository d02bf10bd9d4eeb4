#include "app/popovers/CrossRefsPresenter.h"

#include <exception>

namespace app {

std::optional<QString> CrossRefsPresenter::verseText(std::int64_t verseID, const corpus::KJVStore& store) {
    const std::int64_t book = verseID / 1'000'000;
    const std::int64_t chapter = verseID / 1'000 - book * 1'000;
    const std::int64_t verse = verseID % 1'000;
    if (book < 1 || book > 66 || verse < 1) return std::nullopt;
    try {
        for (const corpus::Verse& v : store.chapter(book, chapter))
            if (v.verse == verse) return v.text;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace app
