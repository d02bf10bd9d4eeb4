#pragma once
#include "DodozadAre/ChapterApparatus.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <cstdint>

namespace DodozadAre {

// The clickable views of the reading view's margin column. Both paint their own text, so a tag
// can wrap at words or end in an ellipsis exactly as its frame allows.

// A topic tag: one topic (single mode) or a list of topics (list mode, `listTopics` not empty).
class TopicTagButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TopicTagButton(QWidget* parent = nullptr);

    QString topicID;
    QString topicName;
    std::int64_t verse = 0;
    QList<MarginNote::Topic> listTopics;

    void setStyle(const QFont& font, const QColor& color, Qt::Alignment alignment, bool wraps);
    bool wraps() const { return wraps_; }
    // The lines the tag shows in its current frame.
    QStringList shownLines() const;

    // A text set in a box: broken at spaces when `wraps` (else one line), a word wider than the
    // box broken with a hyphen, as many lines as the height holds (at least one), and the last
    // shown line ending in an ellipsis when the rest does not fit. Every line fits the width, so
    // no letter is ever cut by the frame.
    static QStringList fittedLines(const QString& text, const QFont& font, const QSizeF& box, bool wraps);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool wraps_ = false;
};

// The dot beside a verse that has notes.
class NoteDotButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit NoteDotButton(QWidget* parent = nullptr);

    std::int64_t verse = 0;
    void setColor(const QColor& color) { color_ = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace DodozadAre
