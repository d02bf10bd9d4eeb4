#pragma once
#include "DodozadAre/ChapterApparatus.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

class QMenu;
class QWidget;

namespace DodozadAre {

class RailTextView;

// The reading view's margin column: topic tags on the right and note dots on the left, child
// widgets of the view's viewport placed beside their verses' first lines, so they scroll with the
// text. A rebuild that finds the same labels at most moves them.
class RailMarginColumn {
public:
    struct Anchor {
        double y = 0;
        std::int64_t verse = 0;
        MarginNote note;
    };
    struct LabelSpec {
        QString text;
        QRectF frame;
        QFont font;
        QColor color;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool wraps = false;
        QString topicID;
        QString topicName;
        std::int64_t verse = 0;
        QList<MarginNote::Topic> listTopics;
    };

    explicit RailMarginColumn(RailTextView& view) : view_(view) {}
    RailMarginColumn(const RailMarginColumn&) = delete;
    RailMarginColumn& operator=(const RailMarginColumn&) = delete;

    void invalidateCaches();
    // One rebuild on the next turn of the event loop, however many are asked for before it. A view
    // outside the visible part of the scroll area it sits in waits until it comes into it
    // (clipMoved); an explicit build() always builds.
    void scheduleRebuild();
    void build();
    void clipMoved();
    bool rebuildPending() const { return rebuildPending_; }
    const QList<QWidget*>& labelViews() const { return labelViews_; }
    QFont tagFont() const;
    QMenu* noteMenu() const { return noteMenu_; }

private:
    void collectAnchors(const QSet<std::int64_t>& dotVerses, bool withNotes, QList<Anchor>& anchors,
                        QList<QPair<std::int64_t, double>>& dots) const;
    QWidget* topicTagView(const LabelSpec& spec);
    void topicTagClicked(QWidget* sender);
    void noteDotClicked(std::int64_t verse, QWidget* sender);

    // Wholly outside the enclosing scroll area's visible part (never when the view is hidden,
    // stands alone or is the area's own widget).
    bool outOfSight() const;

    RailTextView& view_;
    bool rebuildScheduled_ = false;
    bool rebuildPending_ = false;
    QList<QWidget*> labelViews_;
    QStringList currentLabelIdentity_;
    QList<QRectF> currentLabelFrames_;
    QList<Anchor> cachedAnchors_;
    QList<QPair<std::int64_t, double>> cachedDots_;
    QString anchorCacheKey_;
    QHash<QString, double> tagWidthCache_;
    QPointer<QMenu> noteMenu_;
};

}  // namespace DodozadAre
