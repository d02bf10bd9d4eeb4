// The research evaluation: every question of data/research-eval/questions.json asked of the real
// research search on the real databases, with the semantic search absent and ready, and of the
// semantic list alone. Writes recall@10 (expected verses in the top 10 ÷ min(10, expected)) per
// question and as means (all, held out, the rest) to the record, and whether the semantic hits
// enter the fused search: only when held-out fused recall@10 is above full text alone.
//
// With --sweep, it also prints, for the tuning half only, the fused recall that each reciprocal-rank
// constant of the semantic list (and each number of its hits let in) would give, so the semantic
// list's weight in the fusion is chosen without looking at the held-out questions.
//
// With --dump FILE, it writes every question's answer with the semantic search ready, section by
// section (ids in their order, excerpts), one JSON line a question: two dumps compare whether a
// change to the search's speed changed what it answers.
//
//   research_eval QUESTIONS.json RESULT.json [INDEX] [--sweep] [--dump FILE]
#include "ResearchDesk.h"
#include "corpus/ResearchLexicon.h"
#include "desk/RankFusion.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr qsizetype cutoff = 10;

double recall(const QList<std::int64_t>& ranked, const QSet<std::int64_t>& expected) {
    qsizetype found = 0;
    for (qsizetype i = 0; i < std::min(cutoff, ranked.size()); ++i) found += expected.contains(ranked[i]);
    return double(found) / double(std::min<qsizetype>(cutoff, expected.size()));
}

QList<std::int64_t> verseIDs(const desk::ResearchResults& results) {
    QList<std::int64_t> ids;
    for (const corpus::Verse& verse : results.verses) ids.append(verse.id);
    return ids;
}

// Every section of an answer, in order: what a change that only makes the search quicker must keep.
QJsonObject answerRecord(const QString& question, const desk::ResearchResults& r) {
    const auto ids = [](const auto& items) {
        QJsonArray out;
        for (const auto& item : items) out.append(QJsonValue::fromVariant(QVariant::fromValue(item.id)));
        return out;
    };
    QJsonArray excerpts, threads;
    for (const corpus::CommentaryHit& hit : r.commentary) excerpts.append(hit.excerpt);
    for (const corpus::LibrarySection& section : r.library) excerpts.append(section.text);
    for (const corpus::DictionaryEntry& entry : r.dictionary) excerpts.append(entry.body);
    for (const desk::ThreadVerses& thread : r.threads)
        threads.append(QJsonObject{{"topic", thread.topic.name}, {"verses", ids(thread.verses)}});
    QJsonArray topics;
    for (const corpus::TopicSummary& topic : r.topics) topics.append(topic.name);
    return QJsonObject{{"question", question},
                       {"verses", ids(r.verses)},
                       {"commentary", ids(r.commentary)},
                       {"dictionary", ids(r.dictionary)},
                       {"lexicon", ids(r.lexicon)},
                       {"library", ids(r.library)},
                       {"people", ids(r.people)},
                       {"places", ids(r.places)},
                       {"topics", topics},
                       {"threads", threads},
                       {"excerpts", excerpts},
                       {"semantic", int(r.semantic)}};
}

double rounded(double value) { return std::round(value * 10000) / 10000; }

// The scripture lists the research search fuses, as it makes them: the word search (k 60) and the
// lexicon's expansion (k 30) when it finds anything.
QList<desk::RankedList> fullTextLists(const ResearchDesk& desk, const QString& question) {
    QList<desk::RankedList> lists;
    desk::RankedList words{{}, 60};
    for (const corpus::Verse& v : desk.scripture->search(question, 30)) words.ids.append(v.id);
    lists.append(words);
    if (const auto clause = corpus::ResearchLexicon::ftsClause(question)) {
        desk::RankedList lexicon{{}, 30};
        for (const corpus::Verse& v : desk.scripture->searchMatch(*clause, 30)) lexicon.ids.append(v.id);
        if (!lexicon.ids.isEmpty()) lists.append(lexicon);
    }
    return lists;
}

struct SweepQuestion {
    QList<desk::RankedList> fullText;
    QList<std::int64_t> semantic;
    QSet<std::int64_t> expected;
};

void printSweep(const QList<SweepQuestion>& tuning) {
    std::printf("research_eval: tuning-half fused recall@10 by the semantic list's k and hits let in\n");
    for (double k : {5.0, 10.0, 20.0, 30.0, 45.0, 60.0, 90.0, 120.0}) {
        std::printf("  k %5.0f:", k);
        for (qsizetype n : {5, 10, 20, 30}) {
            double sum = 0;
            for (const SweepQuestion& q : tuning) {
                QList<desk::RankedList> lists = q.fullText;
                lists.append(desk::RankedList{q.semantic.mid(0, n), k});
                sum += recall(desk::fuseRankedLists(lists, 30), q.expected);
            }
            std::printf("  top %2lld %.3f", static_cast<long long>(n),
                        sum / std::max<qsizetype>(1, tuning.size()));
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool sweep = args.removeAll("--sweep") > 0;
    std::unique_ptr<QFile> dump;
    if (const qsizetype at = args.indexOf("--dump"); at >= 0 && at + 1 < args.size()) {
        dump = std::make_unique<QFile>(args[at + 1]);
        if (!dump->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "research_eval: cannot write %s\n", qPrintable(args[at + 1]));
            return 1;
        }
        args.remove(at, 2);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: research_eval QUESTIONS.json RESULT.json [INDEX] [--sweep]\n");
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "research_eval: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QJsonArray questions =
        QJsonDocument::fromJson(file.readAll()).object().value("questions").toArray();
    const QString index = args.size() > 3 ? args[3] : ResearchDesk::evaluationIndex();

    const ResearchDesk fullText;
    const ResearchDesk semantic(index);
    if (semantic.failure) {
        std::fprintf(stderr, "research_eval: the semantic search is not ready: %s\n",
                     qPrintable(*semantic.failure));
        return 1;
    }

    struct Means {
        double fullText = 0, semantic = 0, fused = 0;
        int count = 0;
    };
    Means all, heldOut, tuning;
    QJsonArray perQuestion;
    QList<SweepQuestion> sweepQuestions;
    for (const QJsonValue& value : questions) {
        const QJsonObject q = value.toObject();
        const QString question = q.value("question").toString();
        QSet<std::int64_t> expected;
        for (const QJsonValue& id : q.value("expected").toArray())
            expected.insert(std::int64_t(id.toDouble()));
        if (expected.isEmpty()) continue;
        const double textRecall = recall(verseIDs(fullText.research(question)), expected);
        const desk::ResearchResults answer = semantic.research(question);
        const double fusedRecall = recall(verseIDs(answer), expected);
        if (dump)
            dump->write(QJsonDocument(answerRecord(question, answer)).toJson(QJsonDocument::Compact) + '\n');
        QList<std::int64_t> semanticIDs;
        for (const semantic::SemanticHit& hit : semantic.registry->semantic()->search(question, "verses", 30))
            semanticIDs.append(hit.id);
        const double semanticRecall = recall(semanticIDs, expected);
        const bool held = q.value("held_out").toBool();
        if (sweep && !held) sweepQuestions.append({fullTextLists(semantic, question), semanticIDs, expected});
        for (Means* m : {&all, held ? &heldOut : &tuning}) {
            m->fullText += textRecall;
            m->semantic += semanticRecall;
            m->fused += fusedRecall;
            ++m->count;
        }
        perQuestion.append(QJsonObject{{"question", question},
                                       {"held_out", held},
                                       {"full_text", rounded(textRecall)},
                                       {"semantic", rounded(semanticRecall)},
                                       {"fused", rounded(fusedRecall)}});
    }
    auto means = [](const Means& m) {
        const double n = std::max(1, m.count);
        return QJsonObject{{"questions", m.count},
                           {"full_text", rounded(m.fullText / n)},
                           {"semantic", rounded(m.semantic / n)},
                           {"fused", rounded(m.fused / n)}};
    };
    const bool enters = heldOut.count > 0 && heldOut.fused / heldOut.count > heldOut.fullText / heldOut.count;
    const QJsonObject record{
        {"metric", "recall@10: expected verses in the top 10 / min(10, expected)"},
        {"means", QJsonObject{{"all", means(all)}, {"held_out", means(heldOut)}, {"tuning", means(tuning)}}},
        {"semantic_enters_fused_search", enters},
        {"rule",
         "semantic hits enter the fused search only when held-out fused recall@10 is above full text alone"},
        {"questions", perQuestion},
    };
    if (sweep) printSweep(sweepQuestions);
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "research_eval: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    out.write(QJsonDocument(record).toJson(QJsonDocument::Indented));
    std::printf(
        "research_eval: held out: full text %.3f, semantic %.3f, fused %.3f; all: %.3f, %.3f, %.3f; "
        "semantic %s the fused search\n",
        heldOut.fullText / std::max(1, heldOut.count), heldOut.semantic / std::max(1, heldOut.count),
        heldOut.fused / std::max(1, heldOut.count), all.fullText / std::max(1, all.count),
        all.semantic / std::max(1, all.count), all.fused / std::max(1, all.count),
        enters ? "enters" : "stays out of");
    return 0;
}
