#pragma once
#include "corpus/KJVStore.h"
#include "dialogue_format/Chapter.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {
class Settings;
}

namespace desk {

// The scripture database could not be opened; the application cannot run without it.
struct ScriptureUnavailable : std::runtime_error {
    ScriptureUnavailable() : std::runtime_error(message()) {}
    static const char* message() {
        return "kjv_core.sqlite missing or unreadable — rebuild with scripts/build_kjv_core";
    }
};

// The one reading position (book and chapter, saved on every change) and the source of the chapter
// each reading view shows: the shipped typeset chapter in dialogue style when one exists, otherwise
// a chapter synthesised from the plain verses.
class ReaderModel : public QObject {
    Q_OBJECT
public:
    enum class TextStyle { dialogue, traditional };
    static QString rawValue(TextStyle style);
    static std::optional<TextStyle> textStyleFromRaw(const QString& raw);

    // Opens the scripture store (throws ScriptureUnavailable), loads every typeset chapter of
    // `chaptersFolder` and restores the position from `settings`. Under uiTest nothing is saved.
    ReaderModel(const QString& scripturePath, const QString& chaptersFolder, platform::Settings& settings,
                bool uiTest, QObject* parent = nullptr);

    // The application's construction from its resources; throws ScriptureUnavailable, which the
    // application's entry point reports before it ends.
    static std::unique_ptr<ReaderModel> create(platform::Settings& settings, bool uiTest);

    const corpus::KJVStore& store() const { return *store_; }
    // The books of the scripture database, read once when it was opened.
    const corpus::Canon& canon() const { return store_->canon(); }
    std::int64_t bookNum() const { return bookNum_; }
    std::int64_t chapterNum() const { return chapterNum_; }
    void setBookNum(std::int64_t book);
    void setChapterNum(std::int64_t chapter);

    corpus::Book currentBook() const;
    QString referenceTitle() const;
    bool hasDialogue(const QString& bookKey, std::int64_t chapter) const;
    dialogue_format::Chapter chapter(std::int64_t book, std::int64_t chapter, TextStyle style) const;

    static QString romanNumeral(std::int64_t n);
    // Lower-cased, letters and numbers only: "Song of Solomon" → "songofsolomon".
    static QString bookKey(const QString& bookName);

signals:
    void bookNumChanged(std::int64_t book);
    void chapterNumChanged(std::int64_t chapter);
    // After every assignment of the position.
    void changed();

private:
    using DialogueChapters = QHash<QString, QMap<std::int64_t, dialogue_format::Chapter>>;
    static DialogueChapters loadDialogue(const QString& folder);
    // The typeset chapters, decoded on a worker while the rest of the desk opens.
    const DialogueChapters& dialogue() const;
    void restorePosition();
    const corpus::Book& resolveBook(std::int64_t num) const;

    std::unique_ptr<corpus::KJVStore> store_;
    mutable std::future<DialogueChapters> decodingDialogue_;
    mutable DialogueChapters dialogue_;
    platform::Settings& settings_;
    bool uiTest_;
    std::int64_t bookNum_ = 1;
    std::int64_t chapterNum_ = 1;
};

}  // namespace desk
