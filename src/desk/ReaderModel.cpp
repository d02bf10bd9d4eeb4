/*
 * Opens the scripture store, keeps the reader's book and chapter across runs, and builds the
 * chapters to display. Typeset chapters are decoded from JSON on another thread, started by the
 * constructor and collected by the first lookup that needs them. chapter() prefers such a typeset
 * chapter in dialogue style and otherwise makes one from the store's verses.
 */
#include "desk/ReaderModel.h"

#include "desk/Logging.h"
#include "dialogue_format/ChapterJSON.h"
#include "dialogue_format/PoeticLineBreaker.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>

namespace desk {

using dialogue_format::Block;
using dialogue_format::BlockKind;
using dialogue_format::Chapter;

QString ReaderModel::rawValue(TextStyle style) {
    return style == TextStyle::dialogue ? "dialogue" : "traditional";
}

std::optional<ReaderModel::TextStyle> ReaderModel::textStyleFromRaw(const QString& raw) {
    if (raw == "dialogue") return TextStyle::dialogue;
    if (raw == "traditional") return TextStyle::traditional;
    return std::nullopt;
}

ReaderModel::ReaderModel(const QString& scripturePath, const QString& chaptersFolder,
                         platform::Settings& settings, bool uiTest, QObject* parent)
    : QObject(parent), settings_(settings), uiTest_(uiTest) {
    try {
        store_ = std::make_unique<corpus::KJVStore>(scripturePath);
    } catch (const std::exception&) {
        throw ScriptureUnavailable();
    }
    // An empty store is refused here, so the later fallbacks to books().first() have a book to
    // return. It also happens before the decoding thread starts.
    if (store_->books().isEmpty()) throw ScriptureUnavailable();
    // The folder is captured by value and loadDialogue uses no member, so the thread never touches
    // the model while it is still being built.
    decodingDialogue_ =
        std::async(std::launch::async, [chaptersFolder] { return loadDialogue(chaptersFolder); });
    restorePosition();
}

const ReaderModel::DialogueChapters& ReaderModel::dialogue() const {
    // The first call waits for the decoding to finish and stores the result; later ones return the
    // map without waiting. The map is written without a lock, so calls must not overlap on
    // different threads.
    if (decodingDialogue_.valid()) dialogue_ = decodingDialogue_.get();
    return dialogue_;
}

std::unique_ptr<ReaderModel> ReaderModel::create(platform::Settings& settings, bool uiTest) {
    const auto path = platform::Resources::path("kjv_core", "sqlite");
    if (!path) throw ScriptureUnavailable();
    return std::make_unique<ReaderModel>(*path, platform::Resources::folder() + "/Chapters", settings,
                                         uiTest);
}

ReaderModel::DialogueChapters ReaderModel::loadDialogue(const QString& folder) {
    DialogueChapters dialogue;
    const QDir dir(folder);
    // Sorting by name fixes the outcome when two files hold the same chapter: the later name
    // replaces the earlier. A folder that does not exist lists no files, which leaves the map
    // empty.
    for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // A file that does not decode is skipped: that chapter is synthesised from the verses. One far
        // beyond any chapter's size (a damaged installation) is not even read.
        if (file.size() > dialogue_format::ChapterJSON::largestFile) {
            qCWarning(deskLog) << "typeset chapter" << name << "is" << file.size()
                               << "bytes, over the limit of" << dialogue_format::ChapterJSON::largestFile
                               << "- the chapter is shown as plain text";
            continue;
        }
        QString error;
        // The book and chapter come from the decoded content; the file's name plays no part beyond
        // the order.
        if (auto chapter = dialogue_format::ChapterJSON::tryDecode(file.readAll(), &error))
            dialogue[bookKey(chapter->book)].insert(chapter->chapter, *chapter);
        else
            qCWarning(deskLog) << "typeset chapter" << name << "not read, shown as plain text:" << error;
    }
    return dialogue;
}

void ReaderModel::restorePosition() {
    // The stored position is outside input: anything that is not a book of the store, or a chapter
    // of that book, falls back to the first valid value instead of reaching identifier arithmetic.
    const std::int64_t storedBook = settings_.intValue("position.book", 0);
    const std::int64_t storedChapter = settings_.intValue("position.chapter", 0);
    const corpus::Book* book = canon().book(storedBook);
    if (!book) {
        // The fields are assigned directly, not through the setters, so restoring emits no signal
        // and writes nothing back to the settings.
        bookNum_ = store_->books().first().num;
        chapterNum_ = 1;
        return;
    }
    bookNum_ = book->num;
    // For a book of 21 chapters a stored 21 is kept, while 22, 0 and -3 all give 1.
    chapterNum_ = (storedChapter >= 2 && storedChapter <= book->chapterCount) ? storedChapter : 1;
}

// The field changes before the signals, so slots that read the model see the new book. The number
// is taken as given; resolveBook covers an unknown one when text is built. UI tests leave the
// stored position alone.
void ReaderModel::setBookNum(std::int64_t book) {
    bookNum_ = book;
    emit bookNumChanged(book);
    emit changed();
    if (!uiTest_) settings_.setValue("position.book", qint64(book));
}

void ReaderModel::setChapterNum(std::int64_t chapter) {
    chapterNum_ = chapter;
    emit chapterNumChanged(chapter);
    emit changed();
    if (!uiTest_) settings_.setValue("position.chapter", qint64(chapter));
}

// An unknown number yields the store's first book instead of an error, so every caller gets a real
// one.
const corpus::Book& ReaderModel::resolveBook(std::int64_t num) const {
    if (const corpus::Book* b = canon().book(num)) return *b;
    return store_->books().first();
}

corpus::Book ReaderModel::currentBook() const { return resolveBook(bookNum_); }

QString ReaderModel::referenceTitle() const {
    return currentBook().name + " " + QString::number(chapterNum_);
}

// The key must already be in bookKey form, since it is compared as it stands. The first call may
// wait for the decoding.
bool ReaderModel::hasDialogue(const QString& key, std::int64_t chapter) const {
    const DialogueChapters& chapters = dialogue();
    const auto it = chapters.constFind(key);
    return it != chapters.cend() && it->contains(chapter);
}

Chapter ReaderModel::chapter(std::int64_t bookNumber, std::int64_t chapterNumber, TextStyle style) const {
    const corpus::Book& book = resolveBook(bookNumber);
    QMap<std::int64_t, QString> headings;
    try {
        headings = store_->psalmTitles(book.num, chapterNumber);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "psalm titles not read:" << e.what();
        headings.clear();  // the text reads without its titles
    }
    if (style == TextStyle::dialogue) {
        const DialogueChapters& chapters = dialogue();
        // The map's keys are normalised from the book name inside each JSON file, so a typeset
        // chapter is found only when that result equals the store's slug.
        const auto it = chapters.constFind(book.slug);
        if (it != chapters.cend()) {
            const auto found = it->constFind(chapterNumber);
            if (found != it->cend()) {
                // Works on a copy, so adding the headings leaves the shared map as it was decoded.
                Chapter typeset = *found;
                typeset.headings = headings;
                return typeset;
            }
        }
    }
    QList<corpus::Verse> verses;
    try {
        verses = store_->chapter(book.num, chapterNumber);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "chapter not read:" << e.what();
        verses.clear();  // a query error gives a chapter without blocks
    }
    // Only dialogue style breaks verses into lines, and it gets here only without a typeset
    // chapter; traditional style shows the same books as plain narration.
    const bool poetic =
        style == TextStyle::dialogue && dialogue_format::PoeticLineBreaker::poeticBooks().contains(book.num);
    Chapter out;
    out.schemaVersion = 1;
    out.book = book.name;
    out.chapter = chapterNumber;
    out.display.bookTitle = book.name;
    out.display.chapterDisplay = romanNumeral(chapterNumber);
    out.display.subtitle = QString();
    out.display.runningHead = book.name.toUpper() + " " + QString::number(chapterNumber);
    out.headings = headings;
    out.blocks.reserve(verses.size());
    for (const corpus::Verse& verse : verses) {
        Block block;
        block.v = verse.verse;
        if (poetic) {
            block.kind = BlockKind::poetry;
            block.lines = dialogue_format::PoeticLineBreaker::lines(verse.text);
        } else {
            block.kind = BlockKind::narr;
            block.text = verse.text;
        }
        out.blocks.append(block);
    }
    return out;
}

// Takes the largest value that still fits until nothing is left; the pairs such as XC and IX keep
// that correct for 4 and 9. 119 becomes C, X, IX, so "CXIX". Zero and negative numbers give an
// empty string.
QString ReaderModel::romanNumeral(std::int64_t n) {
    static const std::pair<std::int64_t, const char*> table[] = {
        {100, "C"}, {90, "XC"}, {50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    QString out;
    // The table stops at 100, so large values repeat C; cap the work for absurd input.
    if (n > 100'000) n = 100'000;
    for (const auto& [value, letters] : table) {
        while (n >= value) {
            out += QLatin1String(letters);
            n -= value;
        }
    }
    return out;
}

QString ReaderModel::bookKey(const QString& bookName) { return corpus::KJVStore::normalizedSlug(bookName); }

}  // namespace desk
