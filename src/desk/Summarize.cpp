/*
 * Asks a language-model server for a short answer to a question and keeps just those sentences
 * that can be tied to the search results it was given. The rows are numbered first and written
 * into the prompt; the same rows must come back with the reply, because validate looks the model's
 * citations up by those numbers. The network exchange in draft carries them through to its
 * finished handler, which hands the body to parseReply. Limits on size and time can end the
 * request early, and such an ending reports a Failure instead of a Draft.
 */
#include "desk/Summarize.h"

#include "desk/ResearchExcerpt.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>

namespace desk {
namespace {

// With the commentary limit below, a prompt holds at most nine rows. Verse texts go in whole;
// commentary excerpts are cut to excerptGraphemes.
constexpr qsizetype versesShown = 6;
constexpr qsizetype commentaryShown = 3;
constexpr qsizetype excerptGraphemes = 500;
// A run of this many consecutive words shared with a row counts as quoting it. A smaller number
// would drop more sentences for ordinary phrases; a row text with fewer words than this can't
// trigger the check.
constexpr qsizetype shingleWords = 6;
constexpr qsizetype badReplyDetail = 200;

// Cuts between user-visible characters, so an accent or a joined emoji isn't split from its base.
// A text with fewer than n graphemes comes back whole.
QString firstGraphemes(const QString& text, qsizetype n) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype at = 0;
    while (count < n && (at = finder.toNextBoundary()) != -1) ++count;
    return count < n || at < 0 ? text : text.left(at);
}

std::optional<QString> utf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

// Used to ask whether any words remain, not to shape what the reader sees. Brackets and quotation
// marks count as punctuation and go too.
QString trimSpaceAndPunctuation(const QString& text) {
    auto skip = [](QChar c) { return c.isSpace() || c.isPunct(); };
    qsizetype start = 0, end = text.size();
    while (start < end && skip(text[start])) ++start;
    while (end > start && skip(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Matches "[2]" and "[1, 3]", with the numbers in group 1. A range such as "[1-3]" is not matched,
// so it doesn't count as a citation.
const QRegularExpression& citationPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(\[(\d+(?:\s*,\s*\d+)*)\])"));
    return pattern;
}

// A chapter-and-verse reference written in the prose ("Matthew 99:1", "John 3:16-18"); the book name
// is read from the text before it.
const QRegularExpression& proseReferencePattern() {
    // The look-arounds refuse a digit or colon on either side, so no part of "10:30:15" is taken
    // for a reference. The optional tail takes in a span written with a hyphen or an en dash.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\d:])(\d+):(\d+)(?:\s*[-\x{2013}]\s*\d+)?(?![\d:]))"));
    return pattern;
}

// The reference a row stands for: a verse row's label, or what follows " on " in a commentary row's.
QString rowReference(const Summarize::Row& row) {
    if (row.isVerse) return row.label;
    // The last " on " is the divider, so a commentator's name may contain one itself. The 4 skips
    // the divider: "Name on John 3:16" gives "John 3:16".
    const qsizetype on = row.label.lastIndexOf(QStringLiteral(" on "));
    return on < 0 ? row.label : row.label.mid(on + 4);
}

// Every chapter-and-verse reference in `text` names one of `references` (a row's reference ending
// exactly where the verse number ends). One naming a verse that was not given — invented, out of
// range, or a span reaching past the given verses — fails the sentence.
bool proseReferencesGiven(const QString& text, const QStringList& references) {
    for (auto it = proseReferencePattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Chapter, colon and verse make up the whole match unless a span follows: "3:16" is 1 + 1
        // + 2 = 4 characters, while "3:16-18" has 7. A span is refused even when each verse in it
        // was given.
        if (m.capturedLength(0) != m.capturedLength(1) + 1 + m.capturedLength(2)) return false;  // a span
        const QString upTo = text.left(m.capturedEnd());
        const bool given = std::any_of(references.cbegin(), references.cend(), [&](const QString& reference) {
            if (!upTo.endsWith(reference)) return false;
            // "John 3:16" must not pass as the tail of "1 John 3:16" unless that is what was given.
            const qsizetype start = upTo.size() - reference.size();
            // The reference must begin at a word boundary, so a book name that is just the ending
            // of a longer word doesn't pass.
            if (start > 0 && text[start - 1].isLetterOrNumber()) return false;
            // For "1 John 3:16" against "John 3:16", start is 2, with a space and the digit 1
            // before it, so the match is refused. In "verse 12 John 3:16" the digit before the 2
            // shows a longer number, not a book's number, and the match stands.
            const bool numberedBook = start >= 2 && text[start - 1].isSpace() && text[start - 2].isDigit() &&
                                      (start == 2 || !text[start - 3].isLetterOrNumber());
            return !numberedBook;
        });
        if (!given) return false;
    }
    return true;
}

// Every link written in `text` opens a verse among the rows ("tovramere://verse/<id>" or
// "verse://<id>"); any other (an invented verse, a web address) fails the sentence, as an invented
// verse reference does.
bool linksGiven(const QString& text, const QSet<std::int64_t>& verseIDs) {
    static const QRegularExpression link(QStringLiteral(R"([a-zA-Z][a-zA-Z0-9+.\-]*://[^\s<>()\[\]"“”]*)"));
    static const QRegularExpression verse(QStringLiteral(R"(^(?:tovramere://verse/|verse://)(\d{1,12})/?$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Sentence punctuation directly after a link is taken into the match, so it is chopped off
    // before the target is compared. The twelve-digit limit in the verse pattern keeps the ID
    // within a 64-bit integer.
    for (auto it = link.globalMatch(text); it.hasNext();) {
        QString target = it.next().captured();
        while (!target.isEmpty() && QStringLiteral(".,;:!?'").contains(target.back())) target.chop(1);
        const QRegularExpressionMatch m = verse.match(target);
        if (!m.hasMatch() || !verseIDs.contains(m.captured(1).toLongLong())) return false;
    }
    return true;
}

QList<int> citedNumbers(const QString& group) {
    static const QRegularExpression digits(QStringLiteral(R"(\d+)"));
    QList<int> out;
    for (auto it = digits.globalMatch(group); it.hasNext();) {
        bool ok = false;
        const int n = it.next().captured().toInt(&ok);
        // A number too large for an int is skipped; standing alone, it leaves its sentence with no
        // cited row.
        if (ok) out.append(n);
    }
    return out;
}

}  // namespace

QString Summarize::Failure::description() const {
    switch (kind) {
        case Kind::unreachable:
            return QStringLiteral("The language-model server isn't running on this computer.");
        case Kind::timedOut:
            return QStringLiteral("The language-model server did not finish its answer within %1 seconds.")
                .arg(seconds);
        case Kind::httpError:
            return QStringLiteral("The language-model server answered with an error (HTTP %1)").arg(status) +
                   (detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail);
        // The bad-reply text is built after the switch, where its detail completes the sentence.
        case Kind::badReply:
            break;
    }
    return QStringLiteral("The model's reply couldn't be read: ") + detail;
}

QString Summarize::readableDetail(const QByteArray& body) {
    const auto decoded = utf8(body.left(64 * 1024));  // enough for 200 characters of any page
    if (!decoded) return {};
    QString text = *decoded;
    // A JSON error ({"error": "model not found"}) says it in one member.
    const QJsonDocument json = QJsonDocument::fromJson(body);
    // A string "error" member replaces the raw body; any other JSON is shown as it came.
    if (json.isObject() && json.object().value("error").isString())
        text = json.object().value("error").toString();
    // Script and style blocks must go with their contents before the tags do. Once the tags are
    // replaced, nothing would tell the code inside them from page text.
    static const QRegularExpression hidden(
        QStringLiteral(R"(<(script|style)\b.*?</\1\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A tag needs a letter, "/", "!" or "?" right after "<", so "a < b" survives. The closing ">"
    // is optional, so a tag cut off at the end of the text still goes.
    static const QRegularExpression tag(QStringLiteral(R"(<[!/?a-zA-Z][^>]*>?)"));
    static const QRegularExpression space(QStringLiteral(R"(\s+)"));
    if (tag.match(text).hasMatch()) {
        text.remove(hidden);
        text.replace(tag, QStringLiteral(" "));
        // "&amp;" comes last so that nothing is decoded twice: "&amp;lt;" ends as "&lt;", not as
        // "<". Text without a tag skips this step and keeps its entities.
        static const std::pair<const char*, const char*> entities[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
        for (const auto& [entity, character] : entities)
            text.replace(QLatin1String(entity), QLatin1String(character));
    }
    text = text.replace(space, QStringLiteral(" ")).trimmed();
    const QString cut = firstGraphemes(text, badReplyDetail);
    return cut.size() < text.size() ? cut + QStringLiteral("…") : cut;
}

QList<Summarize::Row> Summarize::rows(const desk::ResearchResults& results,
                                      const std::function<QString(std::int64_t)>& bookName,
                                      const Name& commentatorName) {
    QList<Row> out;
    QSet<std::int64_t> shown;
    // Row numbers start at 1 and run on into the commentary: after six verses the first excerpt is
    // row 7. validate relies on them being unique.
    for (const corpus::Verse& verse : results.verses.mid(0, versesShown)) {
        out.append(
            {int(out.size() + 1),
             bookName(verse.book) + " " + QString::number(verse.chapter) + ":" + QString::number(verse.verse),
             verse.text, verse.id, true});
        shown.insert(verse.id);
    }
    qsizetype taken = 0;
    for (const corpus::CommentaryHit& hit : results.commentary) {
        if (taken >= commentaryShown) break;
        const std::optional<std::int64_t> id = hit.openingVerseID();
        // Commentary is used just when its opening verse is already a row. Hits passed over here
        // don't use up one of the commentary places.
        if (!id || !shown.contains(*id)) continue;
        QString reference = bookName(hit.book);
        // A hit without a chapter is labelled with the book alone, and one without a verse with
        // book and chapter, as in "Matthew 5". A verse number is not written without its chapter.
        if (hit.chapter > 0) reference += " " + QString::number(hit.chapter);
        if (hit.chapter > 0 && hit.verseStart > 0) reference += ":" + QString::number(hit.verseStart);
        // rowReference splits this label at " on ", so the two must change together.
        out.append({int(out.size() + 1), commentatorName(hit.source) + " on " + reference,
                    firstGraphemes(desk::ResearchExcerpt::plainSnippet(hit.excerpt), excerptGraphemes), *id,
                    false});
        ++taken;
    }
    return out;
}

QUrl Summarize::endpoint(const QString& server) {
    QString base = server;
    while (base.endsWith('/')) base.chop(1);
    return QUrl(base + QStringLiteral("/api/chat"));
}

// The rules on citing and quoting have their counterpart in validate, which drops sentences that
// break them. Changing the citation form here means changing citationPattern and the boundary in
// sentences as well.
const QString& Summarize::systemText() {
    static const QString text = QStringLiteral(
        "You summarize search results from a Bible study program. The reader asked a question; the program "
        "found the numbered rows below: verses from the King James Version and excerpts from named "
        "commentators. Write a short answer to the question, at most 120 words, using ONLY what the rows "
        "say. "
        "Rules: never quote the words of a verse; refer to a verse by its number in square brackets, like "
        "[2], "
        "and let the program show it. Every sentence must end with at least one row number in square "
        "brackets. "
        "When you use a commentator's view, name the commentator. If the rows do not answer the question, "
        "say so "
        "in one sentence. Some rows may not bear on the question: ignore those; never stretch a row to fit. "
        "No "
        "greeting, no heading, no list, no closing remark.");
    return text;
}

QString Summarize::userText(const QString& question, const QList<Row>& rows) {
    QStringList lines;
    for (const Row& row : rows)
        lines.append("[" + QString::number(row.n) + "] " + row.label + ": " + row.text);
    return QStringLiteral("Question: ") + question + QStringLiteral("\n\nRows:\n") + lines.join('\n');
}

// Streaming is off because parseReply reads one complete JSON object, not a series of fragments.
QByteArray Summarize::requestBody(const QString& question, const QList<Row>& rows, const QString& model) {
    const QJsonObject body{
        {"model", model},
        {"stream", false},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", systemText()}},
                                QJsonObject{{"role", "user"}, {"content", userText(question, rows)}}}},
        {"options", QJsonObject{{"temperature", 0.2}, {"num_predict", 320}}},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

Summarize::Result Summarize::parseReply(std::optional<int> status, const QByteArray& body,
                                        const QList<Row>& rows, const QString& model, double seconds) {
    if (!status) return Failure{Failure::Kind::unreachable, {}};
    if (*status == 200) {
        // Invalid JSON or a missing member gives an undefined value here, which fails the string
        // test and ends as a bad reply with the body's readable text.
        const QJsonValue content =
            QJsonDocument::fromJson(body).object().value("message").toObject().value("content");
        if (content.isString()) {
            // The length is tested before validate, so its patterns don't run over an answer far
            // beyond a summary's size.
            if (content.toString().size() > longestAnswer)
                return Failure{Failure::Kind::badReply,
                               QStringLiteral("the answer ran to %L1 characters, far longer than a summary.")
                                   .arg(content.toString().size())};
            return validate(content.toString(), rows, model, seconds);
        }
        return Failure{Failure::Kind::badReply, readableDetail(body)};
    }
    return Failure{Failure::Kind::httpError, readableDetail(body), *status};
}

QStringList Summarize::sentences(const QString& reply) {
    // A boundary needs ".", "!" or "?", then optional citations, then space before a capital or an
    // opening quotation mark. Group 1 keeps the citations with the sentence they follow: "God is
    // love. [1] He gave." splits into "God is love. [1]" and "He gave."
    static const QRegularExpression boundary(
        QStringLiteral(R"((?<=[.!?])(\s*(?:\[[\d,\s]+\]\s*)*)\s+(?=[A-Z"“]))"));
    QString text = reply;
    text.replace('\n', ' ');
    // The unit separator marks the cut, because the split needs a character that prose doesn't
    // normally hold.
    text.replace(boundary, QStringLiteral("\\1\u001f"));
    QStringList out;
    for (const QString& piece : text.split(QChar(0x1f), Qt::SkipEmptyParts)) {
        const QString trimmed = trimSpacesAndTabs(piece);
        if (!trimmed.isEmpty()) out.append(trimmed);
    }
    return out;
}

QStringList Summarize::words(const QString& text) {
    QStringList out;
    QString word;
    // Going by code points keeps a letter outside the basic plane whole; as UTF-16 it would be two
    // surrogates. Anything but a letter or number ends a word, so "don't" gives "don" and "t".
    for (char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            out.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty()) out.append(word);
    return out;
}

// Lower case and bare words make the comparison blind to capitals and punctuation. Seven words
// give two overlapping runs, words 1 to 6 and 2 to 7; fewer than six give none.
QSet<QString> Summarize::shingles(const QString& text) {
    QStringList lower;
    for (const QString& w : words(text)) lower.append(w.toLower());
    QSet<QString> out;
    for (qsizetype i = 0; i + shingleWords <= lower.size(); ++i)
        out.insert(lower.mid(i, shingleWords).join(' '));
    return out;
}

Summarize::Draft Summarize::validate(const QString& reply, const QList<Row>& rows, const QString& model,
                                     double seconds) {
    Draft draft{model, {}, {}, {}, seconds, reply};
    QHash<int, Row> byNumber;
    QSet<QString> rowShingles;
    QStringList references;
    QSet<std::int64_t> verseIDs;
    for (const Row& row : rows) {
        byNumber.insert(row.n, row);
        verseIDs.insert(row.verseID);
        // The runs of all rows are pooled, so copying from a row the sentence doesn't cite is
        // caught too, and a commentator's words count like a verse's.
        rowShingles.unite(shingles(row.text));
        references.append(rowReference(row));
    }
    static const QRegularExpression spaceBeforePunctuation(QStringLiteral(R"(\s+([.,;:!?]))"));
    static const QRegularExpression spaces(QStringLiteral(R"(\s{2,})"));
    for (const QString& sentence : sentences(reply)) {
        QList<QRegularExpressionMatch> matches;
        for (auto it = citationPattern().globalMatch(sentence); it.hasNext();) matches.append(it.next());
        QList<Row> cited;
        bool invented = false;
        for (const QRegularExpressionMatch& m : matches)
            for (int n : citedNumbers(m.captured(1))) {
                // One unknown number condemns the sentence, even beside valid ones. A row cited
                // twice is listed once.
                if (!byNumber.contains(n))
                    invented = true;
                else if (!cited.contains(byNumber.value(n)))
                    cited.append(byNumber.value(n));
            }

        QString rewritten = sentence;
        // Goes from the last citation to the first: the offsets come from the original sentence,
        // and a replacement changes the positions of what follows it, not of what stands before
        // it.
        for (qsizetype i = matches.size() - 1; i >= 0; --i) {
            const QRegularExpressionMatch& m = matches[i];
            const QString before = sentence.left(m.capturedStart());
            const QString after = sentence.mid(m.capturedEnd());
            QString rest = after;
            rest.remove(citationPattern());
            const QString beforeTrimmed = trimSpacesAndTabs(before);
            // A citation is part of the prose when words follow it, or when "in" or "to" before it
            // would be left hanging. "As [2] shows" becomes "As John 3:16 shows", while in "God
            // loved the world [2]." it is simply removed.
            const bool inProse = !trimSpaceAndPunctuation(rest).isEmpty() || beforeTrimmed.endsWith(" in") ||
                                 beforeTrimmed.endsWith(" to");
            QStringList labels;
            for (int n : citedNumbers(m.captured(1))) {
                if (!byNumber.contains(n)) continue;
                const QString& label = byNumber[n].label;
                // A label the sentence already spells out is not inserted again.
                if (!before.contains(label) && !after.contains(label)) labels.append(label);
            }
            const QString replacement = inProse && !labels.isEmpty() ? labels.join(" and ") : QString();
            rewritten.replace(m.capturedStart(), m.capturedLength(), replacement);
        }
        // Removing a citation can leave "the world ." or a double space; these two replacements
        // close the gaps. They come before the checks, which judge the sentence as it would be
        // shown.
        rewritten.replace(spaceBeforePunctuation, QStringLiteral("\\1"));
        rewritten.replace(spaces, QStringLiteral(" "));
        rewritten = trimSpacesAndTabs(rewritten);
        // A sentence that was nothing but its citation leaves at most a full stop behind: it goes
        // without trace, like an empty one.
        if (trimSpaceAndPunctuation(rewritten).isEmpty()) continue;
        // A sentence that leans on a row that was never given, or names (or links) a verse in its prose
        // that was not among the rows, cannot be tied to what the reader sees: none of it is kept.
        if (cited.isEmpty() || invented || !proseReferencesGiven(rewritten, references) ||
            !linksGiven(rewritten, verseIDs)) {
            draft.droppedNoCitation.append(rewritten);
            continue;
        }
        // This runs on the rewritten sentence, so words that a citation had kept apart now count
        // as one run.
        const QSet<QString> own = shingles(rewritten);
        if (own.intersects(rowShingles)) {
            draft.droppedQuoting.append(rewritten);
            continue;
        }
        draft.sentences.append({rewritten, cited});
    }
    return draft;
}

// Returns at once; the outcome arrives through done. The handlers are bound to context, so
// destroying it first means done is not called.
void Summarize::draft(QNetworkAccessManager& network, const QUrl& endpoint, const QString& question,
                      const QList<Row>& rows, const QString& model, QObject* context,
                      std::function<void(Result)> done, int timeoutMs) {
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QNetworkReply* reply = network.post(request, requestBody(question, rows, model));
    // The body is drained as it arrives, so Qt holds no more than one read's worth besides ours.
    struct Transfer {
        QByteArray body;
        std::optional<Failure> cutOff;  // why the request was ended by us
    };
    // Shared by the handlers, which run after this function has returned.
    auto transfer = std::make_shared<Transfer>();
    auto cut = [reply, transfer](Failure why) {
        // The first reason stands. It must be recorded before the abort, because abort emits
        // finished, and that handler reads cutOff to tell our own ending from a network error.
        if (transfer->cutOff) return;
        transfer->cutOff = std::move(why);
        transfer->body.clear();
        reply->abort();
    };
    const Failure tooLarge{
        Failure::Kind::badReply,
        QStringLiteral("it was larger than %1 MB.").arg(largestReplyBytes / (1024 * 1024))};
    // A declared length over the limit ends the request before the body is read. A reply that
    // declares none is caught by the running total in the readyRead handler.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [reply, cut, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > largestReplyBytes) cut(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, [reply, transfer, cut, tooLarge] {
        if (transfer->cutOff) return;
        if (transfer->body.size() + reply->bytesAvailable() > largestReplyBytes) {
            cut(tooLarge);
            return;
        }
        transfer->body.append(reply->readAll());
    });
    // The transfer time-out only measures silence: a server trickling bytes would never meet it. A
    // server too slow to finish counts as one that did not answer.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // Rounded up to whole seconds for the message: 1500 ms is reported as 2.
    const Failure late{Failure::Kind::timedOut, {}, 0, (timeoutMs + 999) / 1000};
    QObject::connect(deadline, &QTimer::timeout, context, [cut, late] { cut(late); });
    deadline->start(timeoutMs);
    QObject::connect(
        reply, &QNetworkReply::finished, context,
        [reply, rows, model, clock, transfer, late, done = std::move(done)] {
            reply->deleteLater();
            if (transfer->cutOff) {
                qInfo("Summarize: request ended: %s", qUtf8Printable(transfer->cutOff->description()));
                done(*transfer->cutOff);
                return;
            }
            // Qt reports an HTTP error status as a reply error too: only the network-layer
            // errors (refused, closed, timed out, cancelled: codes below 200) mean the server
            // was not reached, whatever headers came before.
            const QNetworkReply::NetworkError error = reply->error();
            const bool transport =
                error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
            if (transport && error != QNetworkReply::OperationCanceledError)
                qInfo("Summarize: %s", qUtf8Printable(reply->errorString()));
            // Nothing of ours cancels a request: Qt ends a silent one this way.
            if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
                done(late);
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Without a code, parseReply reports the server as unreachable, so a connection lost
            // halfway isn't judged by the status line that came first.
            const std::optional<int> code =
                !transport && status.isValid() ? std::optional(status.toInt()) : std::nullopt;
            // Picks up bytes that arrived after the last readyRead was handled.
            if (code) transfer->body.append(reply->readAll());
            done(parseReply(code, code ? transfer->body : QByteArray(), rows, model,
                            double(clock->elapsed()) / 1000.0));
        });
}

}  // namespace desk
