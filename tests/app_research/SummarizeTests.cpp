// The summariser: its rows, the chat request a real loopback server receives, the outcomes of its
// replies and the validation of a reply's sentences.
#include "desk/Summarize.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using desk::Summarize;

namespace {

QString book(std::int64_t n) { return n == 43 ? QStringLiteral("John") : QStringLiteral("Genesis"); }
QString commentator(const QString& id) { return id == "mhcc" ? QStringLiteral("Matthew Henry") : id; }

// Row n sits at index n - 1, and a reply cites it as [n]. Row 4 is commentary and carries the id
// of the verse it is about, John 3:16. The wording matters: the validation cases turn on how many
// words in a row a sentence shares with it.
QList<Summarize::Row> givenRows() {
    return {
        {1, "John 3:16", "For God so loved the world, that he gave his only begotten Son", 43003016, true},
        {2, "John 3:17", "For God sent not his Son into the world to condemn the world", 43003017, true},
        {3, "Romans 10:17", "So then faith cometh by hearing, and hearing by the word of God", 45010017,
         true},
        {4, "Matthew Henry on John 3:16", "The love of God is the spring of all", 43003016, false}};
}

std::optional<Summarize::Result> ask(const QUrl& url, const QList<Summarize::Row>& rows,
                                     int timeoutMs = 5000) {
    // The outcome arrives through the event loop, so the loop has to turn while this waits. An
    // empty return means that none came within the wait's own limit of 10000, which also holds
    // where a test passes a longer timeoutMs.
    QNetworkAccessManager network;
    QObject context;
    std::optional<Summarize::Result> result;
    Summarize::draft(
        network, url, "What is love?", rows, "llama3.1", &context,
        [&](Summarize::Result r) { result = std::move(r); }, timeoutMs);
    testsupport::waitUntil([&] { return result.has_value(); }, 10000);
    return result;
}

TEST(Summarize, RowsAreTheFirstSixVersesThenThreeCommentaryHitsOnThem) {
    desk::ResearchResults results;
    // Ten verses, of which the first six become rows; the hit on verse 9 then has no row to belong
    // to and is left out.
    for (int v = 1; v <= 10; ++v)
        results.verses.append({43003000 + v, 43, 3, v, QStringLiteral("Verse %1").arg(v)});
    results.commentary.append({1, "mhcc", 43, 3, 9, 9, "On a verse beyond the first six"});
    // Four hits that qualify, for three places. Their 1,200 characters are cut to 500, and the
    // label names the first verse of the range, John 3:1. Numbering runs on from the verses, so
    // the last row is 6 + 3 = 9.
    for (int i = 0; i < 4; ++i) results.commentary.append({2 + i, "mhcc", 43, 3, 1, 2, QString(1200, 'x')});
    results.commentary.append({9, "mhcc", 43, 0, 0, 0, "introduction"});
    const auto rows = Summarize::rows(results, book, commentator);
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0], (Summarize::Row{1, "John 3:1", "Verse 1", 43003001, true}));
    EXPECT_EQ(rows[5].label, "John 3:6");
    EXPECT_EQ(rows[6].label, "Matthew Henry on John 3:1");
    EXPECT_EQ(rows[6].text.size(), 500);
    EXPECT_EQ(rows[8].n, 9);
    EXPECT_FALSE(rows[8].isVerse);

    // Hits without a verse of their own: chapter 0 is labelled with the book, verse 0 with book
    // and chapter. The introduction still carries a real verse id, 43001001 for John 1:1.
    desk::ResearchResults intro;
    intro.verses = {{43001001, 43, 1, 1, "In the beginning was the Word"}};
    intro.commentary = {{1, "mhcc", 43, 0, 0, 0, "An introduction"}, {2, "mhcc", 43, 1, 0, 0, "An overview"}};
    const auto introRows = Summarize::rows(intro, book, commentator);
    ASSERT_EQ(introRows.size(), 3);
    EXPECT_EQ(introRows[1].label, "Matthew Henry on John");
    EXPECT_EQ(introRows[2].label, "Matthew Henry on John 1");
    EXPECT_EQ(introRows[1].verseID, 43001001);
}

TEST(Summarize, TheServerReceivesTheChatRequest) {
    testsupport::LoopbackHttpServer server;
    testsupport::LoopbackHttpServer::Reply reply;
    reply.body = R"({"message":{"role":"assistant","content":"God loved the world [1]."}})";
    reply.contentType = "application/json";
    server.setReply("/api/chat", reply);
    // The base address ends in a slash here; joining must not double it.
    const QUrl url = Summarize::endpoint(server.url("/").toString());
    EXPECT_EQ(url.path(), "/api/chat");
    const auto result = ask(url, givenRows().mid(0, 2));
    ASSERT_TRUE(result);
    const auto& request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/chat");
    EXPECT_TRUE(request.headers.toLower().contains("content-type: application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value("model").toString(), "llama3.1");
    // Compared as a QJsonValue because toBool() would also give false for a missing key, and
    // without the key the server would stream its answer in pieces.
    EXPECT_EQ(body.value("stream"), QJsonValue(false));
    EXPECT_EQ(body.value("options").toObject().value("temperature").toDouble(), 0.2);
    EXPECT_EQ(body.value("options").toObject().value("num_predict").toInt(), 320);
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role").toString(), "system");
    // Pins the system prompt by its length, so an edit that makes it longer or shorter has to
    // change this number too.
    EXPECT_EQ(messages[0].toObject().value("content").toString().size(), 748);
    EXPECT_EQ(messages[1].toObject().value("role").toString(), "user");
    // A row goes out as [n] label: text, one to a line with no newline at the end. The model's
    // citations refer back to these numbers.
    EXPECT_EQ(
        messages[1].toObject().value("content").toString(),
        "Question: What is love?\n\nRows:\n[1] John 3:16: For God so loved the world, that he gave his only "
        "begotten Son\n[2] John 3:17: For God sent not his Son into the world to condemn the world");
    ASSERT_TRUE(std::holds_alternative<Summarize::Draft>(*result));
    EXPECT_EQ(std::get<Summarize::Draft>(*result).sentences.size(), 1);
}

TEST(Summarize, ReplyOutcomes) {
    using Kind = Summarize::Failure::Kind;
    testsupport::LoopbackHttpServer server;
    struct Case {
        int status;
        QByteArray body;
        std::optional<Summarize::Failure> failure;  // none: a draft
    };
    // Valid JSON without a message: its error text becomes the detail, and the 300 blanks after it
    // must not.
    const QByteArray noContent =
        R"({"error":"model not found, try pulling it first, then ask again in a moment"})" +
        QByteArray(300, ' ');
    // An error page of 1.9 MB, and one in markup.
    const QByteArray bigText = "server error: " + QByteArray(1900 * 1024, 'x');
    // Comes out as plain text: the tags and the style block go, the ampersand is decoded, and
    // title, heading and paragraph are joined by single spaces.
    const QByteArray page =
        "<!DOCTYPE html><html><head><title>502 Bad Gateway</title><style>body{color:red}</style></head>"
        "<body><h1>Bad Gateway</h1><p>The proxy got no answer &amp; gave up.</p></body></html>";
    // The 1.9 MB text stays under the 2 MB limit, so it isn't refused for its size but cut: the 14
    // characters of "server error: " and 186 more make 200, then comes an ellipsis. The nine bytes
    // that aren't valid UTF-8 give an empty detail. The same markup page is a bad reply under
    // status 200 and an HTTP error under 502.
    const QList<Case> cases{
        {200, R"({"message":{"content":"Love gave [1]."}})", std::nullopt},
        {200, noContent,
         Summarize::Failure{Kind::badReply,
                            "model not found, try pulling it first, then ask again in a moment"}},
        {200, page,
         Summarize::Failure{Kind::badReply,
                            "502 Bad Gateway Bad Gateway The proxy got no answer & gave up."}},
        {404, "model \"x\" not found", Summarize::Failure{Kind::httpError, "model \"x\" not found", 404}},
        {500, QByteArray("\xff\xfe broken", 9), Summarize::Failure{Kind::httpError, "", 500}},
        {500, bigText, Summarize::Failure{Kind::httpError, "server error: " + QString(186, 'x') + "…", 500}},
        {502, page,
         Summarize::Failure{Kind::httpError, "502 Bad Gateway Bad Gateway The proxy got no answer & gave up.",
                            502}},
    };
    for (const Case& c : cases) {
        testsupport::LoopbackHttpServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.setReply("/api/chat", reply);
        const auto result = ask(server.url("/api/chat"), givenRows());
        ASSERT_TRUE(result) << c.status;
        if (c.failure)
            EXPECT_EQ(std::get<Summarize::Failure>(*result), *c.failure) << c.status;
        else
            EXPECT_TRUE(std::holds_alternative<Summarize::Draft>(*result));
    }
    EXPECT_EQ((Summarize::Failure{Kind::badReply, "x"}).description(),
              "The model's reply couldn't be read: x");
    EXPECT_EQ((Summarize::Failure{Kind::httpError, "model \"x\" not found", 404}).description(),
              "The language-model server answered with an error (HTTP 404): model \"x\" not found");
    // With no detail the sentence closes after the status, without a dangling colon.
    EXPECT_EQ((Summarize::Failure{Kind::httpError, "", 500}).description(),
              "The language-model server answered with an error (HTTP 500).");
    // The last field is the time limit in whole seconds; the 0 before it is the HTTP status, which
    // a timeout doesn't have.
    EXPECT_EQ((Summarize::Failure{Kind::timedOut, {}, 0, 180}).description(),
              "The language-model server did not finish its answer within 180 seconds.");

    // Nothing listening: a port that was free a moment ago.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before close(), after which QTcpServer reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    const auto refused = ask(QUrl(QStringLiteral("http://127.0.0.1:%1/api/chat").arg(port)), givenRows());
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<Summarize::Failure>(*refused).kind, Kind::unreachable);
    EXPECT_EQ(std::get<Summarize::Failure>(*refused).description(),
              "The language-model server isn't running on this computer.");

    testsupport::LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.setReply("/api/chat", stall);
    // A limit of 300 ms is reported as 1 second, not as 0.
    const auto silent = ask(server.url("/api/chat"), givenRows(), 300);
    ASSERT_TRUE(silent);
    EXPECT_EQ(std::get<Summarize::Failure>(*silent), (Summarize::Failure{Kind::timedOut, {}, 0, 1}));
}

// Resident memory of this process, in bytes.
qint64 residentBytes() {
    // The second number in statm is the resident size in pages, taken here as 4096 bytes each:
    // 1,000 pages give 4,096,000. Where the file can't be opened the result is 0, so the
    // difference taken later is 0 too and the memory check passes.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// Hostile servers: one that never stops, one announcing 100 MB, one trickling past the deadline and
// one whose answer is far longer than a summary. Each request ends with a message of ours, memory
// stays bounded and the event loop keeps turning throughout.
TEST(Summarize, RepliesAreBoundedInSizeAndTime) {
    using Kind = Summarize::Failure::Kind;
    testsupport::LoopbackHttpServer server;
    struct Case {
        const char* name;
        testsupport::LoopbackHttpServer::Reply reply;
        int timeoutMs;
        Summarize::Failure failure;
    };
    testsupport::LoopbackHttpServer::Reply endless;
    endless.body = R"({"message":{"content":")";
    endless.endless = true;
    testsupport::LoopbackHttpServer::Reply huge;
    huge.body = QByteArray(R"({"message":{"content":")") + QByteArray(100 * 1024 * 1024, 'a') + "\"}}";
    testsupport::LoopbackHttpServer::Reply trickle;
    // 16 bytes every 20 ms come to about 560 bytes in the 700 ms allowed, far below the size
    // limit, so it is the deadline that must end this one. It has to cover the whole reply: a
    // limit on silence would start again with each chunk.
    trickle.body = R"({"message":{"content":")";
    trickle.endless = true;
    trickle.chunkSize = 16;
    trickle.chunkDelayMs = 20;
    // 30,000 characters are well within 2 MB, so it is the check on the answer's own length that
    // must refuse them.
    testsupport::LoopbackHttpServer::Reply longAnswer;
    longAnswer.body = QByteArray(R"({"message":{"content":")") + QByteArray(30'000, 'a') + "\"}}";
    const QString tooLarge = "it was larger than 2 MB.";
    const QList<Case> cases{
        {"endless", endless, 20'000, {Kind::badReply, tooLarge}},
        {"huge", huge, 20'000, {Kind::badReply, tooLarge}},
        {"trickle", trickle, 700, {Kind::timedOut, {}, 0, 1}},
        {"long answer",
         longAnswer,
         20'000,
         {Kind::badReply, "the answer ran to 30,000 characters, far longer than a summary."}},
    };
    for (const Case& c : cases) {
        server.setReply("/api/chat", c.reply);
        // Taken after setReply, so memory used to store the reply isn't counted against the
        // request.
        const qint64 before = residentBytes();
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        // restart() returns the time since the last tick. With a tick due about every 5 ms, a call
        // that blocks the loop shows up as one long gap at the next tick.
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        ticker.start(5);
        QElapsedTimer clock;
        clock.start();
        const qint64 sentBefore = server.bytesSent();
        const auto result = ask(server.url("/api/chat"), givenRows(), c.timeoutMs);
        ticker.stop();
        ASSERT_TRUE(result) << c.name;
        ASSERT_TRUE(std::holds_alternative<Summarize::Failure>(*result)) << c.name;
        EXPECT_EQ(std::get<Summarize::Failure>(*result), c.failure) << c.name;
        EXPECT_LT(clock.elapsed(), c.timeoutMs + 3000) << c.name;
        EXPECT_LT(longestGap, 1000) << c.name;  // the window's loop was never held
        // 64 MB is less than the 100 MB of the huge reply, so storing it whole would fail here.
        // The check on bytes sent shows that the transfer was broken off, not read to the end and
        // thrown away.
        EXPECT_LT(residentBytes() - before, 64LL * 1024 * 1024) << c.name;
        EXPECT_LT(server.bytesSent() - sentBefore, 64LL * 1024 * 1024) << c.name;
    }
    EXPECT_EQ((Summarize::Failure{Kind::badReply, tooLarge}).description(),
              "The model's reply couldn't be read: it was larger than 2 MB.");
}

// One false reference fails its whole sentence, even beside a good one: [1, 77] has no row 77,
// John 3:16-18 reaches past the rows to verse 18, and 1 John 3:16 is not John 3:16. Such sentences
// go to the no-citation list, quoting ones to their own, and a bare "[3]." to neither.
TEST(Summarize, Validation) {
    const auto rows = givenRows();
    struct Case {
        QString reply;
        QStringList kept;
        QStringList noCitation;
        QStringList quoting;
    };
    // A marker at a sentence's end is dropped; in mid-sentence, or after a word such as "in" that
    // needs an object, it becomes the row's label, unless the sentence already names that row. A
    // full stop before a small letter doesn't end a sentence, so the [3] before "grace" counts as
    // the middle. Quoting means six words in a row shared with a row's text, whatever their case
    // and punctuation: "hearing by the word of God" fails, while "God sent not his Son" has five
    // and is kept.
    const QList<Case> cases{
        {"God gave his Son out of love [2]. The world is judged [9].",
         {"God gave his Son out of love."},
         {"The world is judged."},
         {}},
        {"Both verses speak of sending [1, 3].", {"Both verses speak of sending."}, {}, {}},
        {"As in [4], the spring of love is named.",
         {"As in Matthew Henry on John 3:16, the spring of love is named."},
         {},
         {}},
        {"As Matthew Henry on John 3:16 says in [4], love is first.",
         {"As Matthew Henry on John 3:16 says in, love is first."},
         {},
         {}},
        {"This is shown in [2].", {"This is shown in John 3:17."}, {}, {}},
        {"[3].", {}, {}, {}},
        {"Faith comes by hearing [3]. grace follows.",
         {"Faith comes by hearing Romans 10:17. grace follows."},
         {},
         {}},
        {"He said that God SENT not his son INTO the world [2].",
         {},
         {},
         {"He said that God SENT not his son INTO the world."}},
        {"God sent not his Son, we read [2].", {"God sent not his Son, we read."}, {}, {}},
        {"Faith, by hearing... by the word: of God! [3]",
         {},
         {},
         {"Faith, by hearing... by the word: of God!"}},
        // Verses named in the prose must be among the rows; an invented row number fails its sentence.
        {"Love is also taught in Matthew 99:1 [1]. God gave his Son out of love [1].",
         {"God gave his Son out of love."},
         {"Love is also taught in Matthew 99:1."},
         {}},
        {"John 3:16 and John 3:17 both speak of sending [1, 2].",
         {"John 3:16 and John 3:17 both speak of sending."},
         {},
         {}},
        {"Sending is the theme of John 3:16-18 [1].", {}, {"Sending is the theme of John 3:16-18."}, {}},
        {"So 1 John 3:16 says, of love [1].", {}, {"So 1 John 3:16 says, of love."}, {}},
        {"Hearing matters, as Romans 10:17 shows [3].", {"Hearing matters, as Romans 10:17 shows."}, {}, {}},
        {"Both rows send [1, 77].", {}, {"Both rows send."}, {}},
        // So must the verses its links open; any other link (invented, a web address) fails it too.
        {"Love gave, see tovramere://verse/99999999 [1]. He sent, see tovramere://verse/43003017 [2].",
         {"He sent, see tovramere://verse/43003017."},
         {"Love gave, see tovramere://verse/99999999."},
         {}},
        {"Love [John 3:16](verse://43003016) gave [1]. Read [more](https://example.org/x) on it [1].",
         {"Love [John 3:16](verse://43003016) gave."},
         {"Read [more](https://example.org/x) on it."},
         {}},
        {"Henry notes the spring of love, on John 3:16 [4].",
         {"Henry notes the spring of love, on John 3:16."},
         {},
         {}},
    };
    for (const Case& c : cases) {
        const Summarize::Draft draft = Summarize::validate(c.reply, rows, "m", 1.5);
        QStringList kept;
        for (const auto& s : draft.sentences) kept.append(s.text);
        EXPECT_EQ(kept, c.kept) << c.reply.toStdString();
        EXPECT_EQ(draft.droppedNoCitation, c.noCitation) << c.reply.toStdString();
        EXPECT_EQ(draft.droppedQuoting, c.quoting) << c.reply.toStdString();
        // The reply is kept as it came, markers included, whatever was dropped from the draft.
        EXPECT_EQ(draft.raw, c.reply);
    }
    const auto both = Summarize::validate("Both verses speak of sending [3, 1].", rows, "m", 0).sentences;
    ASSERT_EQ(both.size(), 1);
    // Rows follow the order of the citation, 3 before 1, not the order they were given in.
    EXPECT_EQ(both[0].rows, (QList<Summarize::Row>{rows[2], rows[0]}));
    // A line break separates sentences as a space does, and an opening curly quote may start one.
    EXPECT_EQ(Summarize::sentences("One [1]. Two \"quoted\" [2]. “Three” here.\nFour."),
              (QStringList{"One [1].", "Two \"quoted\" [2].", "“Three” here.", "Four."}));
    // Apostrophes, dashes and points split words and digits count as words, so "3.14" makes two.
    EXPECT_EQ(Summarize::words("don't—stop 3.14"), (QStringList{"don", "t", "stop", "3", "14"}));
    // Five words are one short of a run, so there is nothing to compare.
    EXPECT_TRUE(Summarize::shingles("one two three four five").isEmpty());
}

}  // namespace
