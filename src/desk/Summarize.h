#pragma once
#include "desk/ResearchResults.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QObject;

namespace desk {

// The summariser: numbers the best verse and commentary hits as rows, asks a local language-model
// server (its chat API) for a short answer citing the rows, and keeps only the sentences it can tie
// to rows and that do not repeat six consecutive words of a row. Stateless; the request is the only
// asynchronous step. A reply is bounded in size and time: a server that sends without end, or an
// answer far longer than a summary, ends the request with a message of ours instead of filling memory.
class Summarize {
public:
    struct Row {
        int n = 0;
        QString label;
        QString text;
        std::int64_t verseID = 0;
        bool isVerse = true;
        bool operator==(const Row&) const = default;
    };

    struct Sentence {
        QString text;
        QList<Row> rows;  // in order of first citation, each once
        bool operator==(const Sentence&) const = default;
    };

    struct Draft {
        QString model;
        QList<Sentence> sentences;
        QStringList droppedNoCitation;
        QStringList droppedQuoting;
        double seconds = 0;
        QString raw;
        bool operator==(const Draft&) const = default;
    };

    struct Failure {
        // badReply: a 200 reply without an answer in it; httpError: another status; timedOut: the
        // server did not finish within the deadline (or fell silent that long).
        enum class Kind { badReply, unreachable, httpError, timedOut };
        Kind kind = Kind::unreachable;
        QString detail;   // badReply, httpError: at most 200 characters of the body's text, markup removed
        int status = 0;   // httpError
        int seconds = 0;  // timedOut
        QString description() const;
        bool operator==(const Failure&) const = default;
    };

    using Result = std::variant<Draft, Failure>;
    using Name = std::function<QString(const QString&)>;

    static constexpr int timeoutMilliseconds = 180'000;
    // The most a reply may carry: a summary of 320 tokens is a few kilobytes of JSON.
    static constexpr qint64 largestReplyBytes = 2 * 1024 * 1024;
    // The longest answer text validated; anything longer is not the short answer that was asked for.
    static constexpr qsizetype longestAnswer = 20'000;
    static inline const QString defaultServer = QStringLiteral("http://127.0.0.1:11434");
    static inline const QString defaultModel = QStringLiteral("llama3.1");

    // The first six verses, then the first three commentary hits on those verses.
    static QList<Row> rows(const desk::ResearchResults& results,
                           const std::function<QString(std::int64_t)>& bookName, const Name& commentatorName);
    // The server's base URL with "/api/chat" appended.
    static QUrl endpoint(const QString& server);
    static const QString& systemText();
    static QString userText(const QString& question, const QList<Row>& rows);
    static QByteArray requestBody(const QString& question, const QList<Row>& rows, const QString& model);
    // An HTTP status (none: the server could not be reached or did not answer) and the body.
    static Result parseReply(std::optional<int> status, const QByteArray& body, const QList<Row>& rows,
                             const QString& model, double seconds);
    // What a reply body says, for a message: the "error" text of a JSON body, else its text with any
    // markup removed and white space collapsed, cut to 200 characters; empty when it is not UTF-8.
    static QString readableDetail(const QByteArray& body);
    static QStringList sentences(const QString& reply);
    static QStringList words(const QString& text);
    static QSet<QString> shingles(const QString& text);
    static Draft validate(const QString& reply, const QList<Row>& rows, const QString& model, double seconds);

    // Posts the request; `done` runs on `context`'s thread once it ends, never after `context` is
    // gone. `timeoutMs` bounds both a silence and the whole request (tests shorten it); the body is
    // read as it arrives and the request is cut off past `largestReplyBytes`.
    static void draft(QNetworkAccessManager& network, const QUrl& endpoint, const QString& question,
                      const QList<Row>& rows, const QString& model, QObject* context,
                      std::function<void(Result)> done, int timeoutMs = timeoutMilliseconds);
};

}  // namespace desk
