#pragma once
#include "app/popovers/TopicChainPopover.h"

#include <QObject>
#include <QPointer>

namespace platform {
class Popover;
class Settings;
}  // namespace platform

namespace app {

// The one topic chain popover of the application, shown beside a topic tag of the reading view.
class TopicPopoverPresenter : public QObject {
    Q_OBJECT
public:
    static TopicPopoverPresenter& shared();

    void show(const QString& topicID, const QString& name, std::int64_t verseID,
              const corpus::ApparatusStore* apparatus, const corpus::KJVStore& kjv,
              TopicChainPopover::Actions actions, QWidget* anchor, platform::Settings& settings);

    // Each closes the chain popover (when the presenter still exists), then runs the caller's action.
    static std::function<void(std::int64_t)> closeThenNavigate(TopicPopoverPresenter* presenter,
                                                               std::function<void(std::int64_t)> action);
    static std::function<void(const QString&)> closeThenOpenIndex(TopicPopoverPresenter* presenter,
                                                                  std::function<void(const QString&)> action);
    static std::function<void(const QString&, const QString&, std::int64_t)> closeThenFollow(
        TopicPopoverPresenter* presenter,
        std::function<void(const QString&, const QString&, std::int64_t)> action);

    platform::Popover* popover();
    TopicChainPopover* content() const;

private:
    TopicPopoverPresenter() = default;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
