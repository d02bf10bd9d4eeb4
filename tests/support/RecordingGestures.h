/*
 * Stands in for the host of a reading view and turns its calls into text that a test can compare.
 * Most gestures append a line to calls; those made in the text also keep their anchor, and verses
 * shown at the top go to a separate list. What the view asks back, namely whether a gesture is
 * answered and which label or callout a copy carries, comes from fields the test fills in.
 */
#pragma once
#include "DodozadAre/ReadingGestures.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <set>

namespace testsupport {

// A reading view's host for tests: answers the gestures it is given and writes each call as one
// line, the gesture, the verse number and what else it carried ("lookUpWord 1 heaven").
struct RecordingGestures : DodozadAre::ReadingGestures {
    using Topic = DodozadAre::MarginNote::Topic;

    // Without arguments the set is empty and answers() is false for every gesture.
    RecordingGestures(std::initializer_list<Gesture> answering = {}) : answered(answering) {}

    std::set<Gesture> answered;
    QStringList calls;
    // The verses reported at the top, whole.
    QList<corpus::VerseRef> tops;
    // The anchor of the last gesture made in the text.
    DodozadAre::TextAnchor lastAnchor;
    // What copies carry, when set: the reference of the verses and the callout.
    std::function<QString(const corpus::VerseRef& first, std::int64_t lastVerse)> label;
    // Left empty, this makes verseCallout return no value, which differs from returning an empty
    // string.
    std::function<QString(const QString& label, const QStringList& lines)> callout;

    // This only reports the set. The handlers below record their calls whether or not the gesture
    // is in it.
    bool answers(Gesture gesture) const override { return answered.count(gesture) > 0; }
    void magnify(double magnification, double bodySize) override {
        // Numbers are written in Qt's short form with up to six significant digits, so 1.25 and 17
        // give "magnify 1.25 17".
        calls << QString("magnify %1 %2").arg(magnification).arg(bodySize);
    }
    void lookUpWord(const corpus::VerseRef& verse, const QString& word) override {
        calls << QString("lookUpWord %1 %2").arg(verse.verse).arg(word);
    }
    void openTopic(const corpus::VerseRef& verse, const Topic& topic, QWidget*) override {
        // Identifier and name are filled in by one arg call, so a percent sign followed by a digit
        // in the identifier is not taken for a placeholder. Verse 3 with identifier t1 and name
        // Faith gives "openTopic 3 t1/Faith".
        calls << QString("openTopic %1 %2/%3").arg(verse.verse).arg(topic.id, topic.name);
    }
    void listTopics(const corpus::VerseRef& verse, const QList<Topic>& topics, QWidget*) override {
        QStringList names;
        for (const Topic& topic : topics) names << topic.name;
        // Topics keep the order they were given in: Faith and Hope on verse 3 give "listTopics 3
        // Faith,Hope", and an empty list leaves nothing after the last space.
        calls << QString("listTopics %1 %2").arg(verse.verse).arg(names.join(','));
    }
    void studyWord(const corpus::VerseRef& verse, const QString& word,
                   const DodozadAre::TextAnchor& anchor) override {
        lastAnchor = anchor;
        calls << QString("studyWord %1 %2").arg(verse.verse).arg(word);
    }
    void showInterlinear(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override {
        text("interlinear", verse, anchor);
    }
    void showCrossReferences(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override {
        text("refs", verse, anchor);
    }
    void showCommentaries(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override {
        text("hub", verse, anchor);
    }
    void peekCommentary(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) override {
        text("peek", verse, anchor);
    }
    void stepChapter(const corpus::ChapterRef&, std::int64_t delta) override {
        // Only the step is recorded; the chapter it starts from is not.
        calls << QString("stepChapter %1").arg(delta);
    }
    // This adds nothing to calls, so reports of the top verse do not disturb a comparison of the
    // gesture lines.
    void showVerseAtTop(const corpus::VerseRef& verse) override { tops << verse; }
    std::optional<QString> referenceLabel(const corpus::VerseRef& first,
                                          std::int64_t lastVerse) const override {
        if (!label) return std::nullopt;
        return label(first, lastVerse);
    }
    std::optional<QString> verseCallout(const QString& reference, const QStringList& lines) const override {
        if (!callout) return std::nullopt;
        return callout(reference, lines);
    }

private:
    // Shared by the gestures that carry just a verse and an anchor. The short name starts the
    // line, as in "refs 16".
    void text(const char* name, const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) {
        lastAnchor = anchor;
        calls << QString("%1 %2").arg(QLatin1String(name)).arg(verse.verse);
    }
};

}  // namespace testsupport
