// The summarize probe: twenty fixed questions, one after another, through the research search and
// the summariser, into one Markdown report rewritten after every question.
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "platform/Settings.h"
#include "semantic/SemanticSearch.h"
#include "tools/probes/ResearchProbe.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <cmath>

namespace desk {
namespace {

// For example, 12.34 gives "12.3". Used for the seconds in each section and for the average in the
// closing line.
QString oneDecimal(double value) { return QString::asprintf("%.1f", value); }

// Reads the setting anew on each call: once for the report header, then again for each question.
// An empty setting means the default model.
QString modelSetting() {
    const QString model = platform::Settings::standard().stringValue(QStringLiteral("summarizeModel"));
    return model.isEmpty() ? Summarize::defaultModel : model;
}

}  // namespace

// Totals and text carried from question to question. The callbacks hold it through a shared_ptr,
// which keeps it alive between questions, when no function of the run is on the stack.
struct ResearchProbe::SummarizeRun {
    QString reportPath;
    QString report;
    int kept = 0;
    int droppedNoCitation = 0;
    int droppedQuoting = 0;
    // Sum over the drafts that arrived; a failed question adds nothing here or to the counts
    // above.
    double seconds = 0;
};

const QStringList& ResearchProbe::summarizeQuestions() {
    // Built once, on the first call. The size of this list drives the run: askQuestion stops after
    // its last index, and the log and the closing line print its count, so a question added here
    // needs no other number changed in the code.
    static const QStringList questions{
        QStringLiteral("how do I deal with anxiety and worry"),
        QStringLiteral("what does it mean to be born again"),
        QStringLiteral("God will not abandon me when I feel alone"),
        QStringLiteral("the fruit of the Spirit"),
        QStringLiteral("should I love people who hate me"),
        QStringLiteral("salvation is a gift, not something you earn"),
        QStringLiteral("what to do when I lack wisdom"),
        QStringLiteral("everyone falls short and sins"),
        QStringLiteral("comfort when facing death"),
        QStringLiteral("what is the greatest commandment"),
        QStringLiteral("definition of faith"),
        QStringLiteral("do not be conformed to this world"),
        QStringLiteral("God works everything for good"),
        QStringLiteral("blessed are the poor in spirit"),
        QStringLiteral("trust in the LORD with all thine heart"),
        QStringLiteral("the love of money is the root of all evil"),
        QStringLiteral("be still and know that I am God"),
        QStringLiteral("how should husbands treat their wives"),
        QStringLiteral("Jesus rose from the dead"),
        QStringLiteral("God's love for the whole world giving his son"),
    };
    return questions;
}

QString ResearchProbe::summarizeHeader(const QString& model, const QDateTime& when) {
    const QLocale locale;
    // Hours and minutes: some locales' short time format carries seconds too.
    const QString time = locale.timeFormat(QLocale::ShortFormat).remove(QStringLiteral(":ss"));
    const QString date = locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) +
                         QStringLiteral(" at ") + locale.toString(when.time(), time);
    return QStringLiteral("# Summarize probe · ") + model + QStringLiteral(" · ") + date +
           QStringLiteral(
               "\n\nEach draft was written by the model over the rows Research found, then validated: a "
               "sentence "
               "with no citation is dropped, a citation to a row it wasn't given is dropped, a sentence "
               "repeating six consecutive words of a row is dropped. Verses are shown by reference only; the "
               "app renders the text.\n");
}

// Builds the Markdown for one question and leaves the run's totals to the caller. The rows come
// first, in the form "[1] A · [2] B", so a failed question still shows what the model was given.
QString ResearchProbe::summarizeSection(int number, const QString& question,
                                        const QList<Summarize::Row>& rows, const Summarize::Result& result) {
    QStringList given;
    for (const Summarize::Row& row : rows)
        given.append(u'[' + QString::number(row.n) + QStringLiteral("] ") + row.label);
    QString text = QStringLiteral("\n## ") + QString::number(number) + QStringLiteral(". ") + question +
                   QStringLiteral("\n\nRows given: ") + given.join(QStringLiteral(" · ")) +
                   QStringLiteral("\n\n");
    // A failure ends the section here. The early return also guards the std::get below, which
    // throws when the result does not hold a Draft.
    if (const auto* failure = std::get_if<Summarize::Failure>(&result))
        return text + QStringLiteral("**Failed:** ") + failure->description() + u'\n';
    const Summarize::Draft& draft = std::get<Summarize::Draft>(result);
    text += QStringLiteral("**Draft** (") + oneDecimal(draft.seconds) + QStringLiteral(" s)\n\n");
    for (const Summarize::Sentence& sentence : draft.sentences) {
        // Citations print the row's label rather than its number, so a sentence can be read
        // without going back to the list of rows.
        QStringList labels;
        for (const Summarize::Row& row : sentence.rows) labels.append(u'[' + row.label + u']');
        text += QStringLiteral("> ") + sentence.text + u' ' + labels.join(u' ') + u'\n';
    }
    // Without this line an empty draft would leave a bare heading, which could be mistaken for a
    // broken report.
    if (draft.sentences.isEmpty()) text += QStringLiteral("> (nothing survived validation)\n");
    // Each item begins with a line break instead of ending with one. The first therefore leaves a
    // blank line after the quoted sentences, which ends the quote in Markdown, and later items
    // follow on the next line.
    for (const QString& dropped : draft.droppedNoCitation)
        text += QStringLiteral("\n- dropped, no citation: ") + dropped;
    for (const QString& dropped : draft.droppedQuoting)
        text += QStringLiteral("\n- dropped, quotes a row: ") + dropped;
    return text + QStringLiteral("\n\n<details><summary>raw model output</summary>\n\n") + draft.raw +
           QStringLiteral("\n\n</details>\n");
}

// The deadline is fixed once, before the first poll. The header is made only when the wait is
// over, so its time is when the questions begin, not when the probe was launched.
void ResearchProbe::runSummarizeProbe(const QString& reportPath) {
    auto run = std::make_shared<SummarizeRun>();
    run->reportPath = reportPath;
    waitForSemantic(env_.now().addSecs(indexWaitSeconds), [this, run] {
        run->report = summarizeHeader(modelSetting(), env_.now());
        askQuestion(run, 0);
    });
}

// Polls by scheduling itself again, so the event loop stays free between looks. It waits only
// while a search exists that is neither ready nor failed and the deadline lies ahead. No search, a
// failure or a passed deadline all lead to `then`, so the questions are asked in those cases too.
void ResearchProbe::waitForSemantic(QDateTime deadline, std::function<void()> then) {
    const semantic::SemanticSearch* search = controller_ ? controller_->stores().semantic() : nullptr;
    if (search && !search->isReady() && !search->failureMessage() && env_.now() < deadline) {
        env_.after(pollMs, this,
                   [this, deadline, then = std::move(then)] { waitForSemantic(deadline, then); });
        // Needed because `then` has been moved into the lambda above and must not be called from
        // here any more.
        return;
    }
    then();
}

// Asks the question at `index`, which must be a valid position in the list. The next question is
// started only from this one's callback, so one request runs at a time and the sections land in
// the report in order.
void ResearchProbe::askQuestion(std::shared_ptr<SummarizeRun> run, int index) {
    const QStringList& questions = summarizeQuestions();
    const QString question = questions.at(index);
    // The same list goes to the model and, copied into the callback, to summarizeSection, so the
    // report shows exactly the rows the draft was based on.
    const QList<Summarize::Row> rows = Summarize::rows(
        research(question), [this](std::int64_t book) { return bookName(book); },
        [this](const QString& source) { return commentatorName(source); });
    // Made for the first question and used again for the later ones; as a child of this object it
    // is deleted along with it.
    if (!network_) network_ = new QNetworkAccessManager(this);
    const QString server = platform::Settings::standard().stringValue(QStringLiteral("summarizeServer"),
                                                                      Summarize::defaultServer);
    const int number = index + 1;
    const QString total = QString::number(questions.size());
    Summarize::draft(*network_, Summarize::endpoint(server), question, rows, modelSetting(), this,
                     [this, run, index, number, total, question, rows](Summarize::Result result) {
                         run->report += summarizeSection(number, question, rows, result);
                         if (const auto* draft = std::get_if<Summarize::Draft>(&result)) {
                             run->kept += static_cast<int>(draft->sentences.size());
                             run->droppedNoCitation += static_cast<int>(draft->droppedNoCitation.size());
                             run->droppedQuoting += static_cast<int>(draft->droppedQuoting.size());
                             run->seconds += draft->seconds;
                             // Whole seconds, cut rather than rounded: 4.9 is logged as 4, while
                             // the report shows 4.9. The dropped figure adds both reasons
                             // together, which the report keeps apart.
                             log(QStringLiteral("summarize %1/%2: %3 kept, %4 dropped, %5 s")
                                     .arg(number)
                                     .arg(total)
                                     .arg(draft->sentences.size())
                                     .arg(draft->droppedNoCitation.size() + draft->droppedQuoting.size())
                                     .arg(static_cast<qint64>(std::trunc(draft->seconds))));
                         } else {
                             log(QStringLiteral("summarize %1 failed: %2")
                                     .arg(number)
                                     .arg(std::get<Summarize::Failure>(result).description()));
                         }
                         // Written before the next question starts, so a run that is stopped
                         // midway leaves the finished sections on disk.
                         writeReport(run->report, run->reportPath);
                         // With twenty questions, index 18 still asks number 20 and index 19 goes
                         // on to the closing line.
                         if (index + 1 < summarizeQuestions().size())
                             askQuestion(run, index + 1);
                         else
                             finishSummarize(run);
                     });
}

// Reached once, after the last question's callback. The report is written again because the
// previous write came before the totals were added, and the exit comes last so that it follows the
// write.
void ResearchProbe::finishSummarize(std::shared_ptr<SummarizeRun> run) {
    const qsizetype count = summarizeQuestions().size();
    run->report += QStringLiteral(
                       "\n---\n%1 questions · %2 sentences kept · %3 dropped for no citation · %4 dropped "
                       "for quoting a row · %5 s per draft\n")
                       .arg(count)
                       .arg(run->kept)
                       .arg(run->droppedNoCitation)
                       .arg(run->droppedQuoting)
                       .arg(oneDecimal(run->seconds / static_cast<double>(count)));
    writeReport(run->report, run->reportPath);
    env_.exit(0);
}

}  // namespace desk
