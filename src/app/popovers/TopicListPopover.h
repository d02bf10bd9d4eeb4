#pragma once
#include "DodozadAre/ChapterApparatus.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace corpus {
class Canon;
}
namespace platform {
class Popover;
class Settings;
}  // namespace platform

namespace app {

using MarginTopic = DodozadAre::MarginNote::Topic;

// The topics tagged on one verse, one row each; picking one opens its chain.
class TopicListPopover : public QWidget {
    Q_OBJECT
public:
    TopicListPopover(QString reference, QList<MarginTopic> topics,
                     std::function<void(const MarginTopic&)> onPick, platform::Settings& settings,
                     QWidget* parent = nullptr);

    static int popoverWidth(double factor) { return int(std::lround(220 * factor)); }
    static QString header(const QString& reference) { return reference + QStringLiteral(" \u2014 topics"); }

    QList<QWidget*> rows() const { return rows_; }
    void pick(int row);

private:
    QList<MarginTopic> topics_;
    std::function<void(const MarginTopic&)> onPick_;
    QList<QWidget*> rows_;
};

// The one topic list popover of the application.
class TopicListPresenter : public QObject {
    Q_OBJECT
public:
    using PickHandler = std::function<void(const MarginTopic&, QWidget* anchor)>;

    static TopicListPresenter& shared();

    void show(std::int64_t verseID, const QList<MarginTopic>& topics, const corpus::Canon& canon,
              QWidget* anchor, PickHandler pick, platform::Settings& settings);
    // Closes the list (when the presenter still exists), then hands the pick on while the anchor
    // still exists.
    static std::function<void(const MarginTopic&)> closeThenPick(TopicListPresenter* presenter,
                                                                 QWidget* anchor, PickHandler pick);

    platform::Popover* popover();
    TopicListPopover* content() const;

private:
    TopicListPresenter() = default;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
