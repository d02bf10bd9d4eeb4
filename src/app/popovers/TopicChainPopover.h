#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QHBoxLayout;
class QScrollArea;

namespace corpus {
class ApparatusStore;
class KJVStore;
struct TopicSection;
}  // namespace corpus
namespace platform {
class Settings;
}

namespace app {

// One topical thread beside the tag that was clicked: its name, identifier and number of links, the
// outline sections of the topical works with a chip per verse, "Follow this thread" and "Open in
// Topics". A chip shows the verse's preview while the chain stays open.
class TopicChainPopover : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(std::int64_t)> onNavigate;
        std::function<void(const QString&)> onOpenIndex;
        std::function<void(const QString&, const QString&, std::int64_t)> onFollow;
    };
    static constexpr int chipsPerSection = 24;

    TopicChainPopover(QString topicID, QString name, std::int64_t verseID,
                      const corpus::ApparatusStore* apparatus, const corpus::KJVStore& kjv, Actions actions,
                      platform::Settings& settings, QWidget* parent = nullptr);

    static int popoverWidth(double factor) { return int(std::lround(430 * factor)); }
    static int outlineMaxHeight(double factor) { return int(std::lround(280 * factor)); }
    // "+36 more" for a section of 60 verses; empty when every verse has a chip.
    static QString moreLabel(qsizetype verses);
    static QString linkCount(qsizetype links) {
        return QString::number(links) + (links == 1 ? QStringLiteral(" link") : QStringLiteral(" links"));
    }

    // Shows the verse's preview, keeping this popover open until the preview closes.
    void previewVerse(std::int64_t verseID);
    static void restoreTransient();

    const Actions& actions() const { return actions_; }
    QString linkCountText() const;
    // Per section: its label, its chip labels and the "+N more" text (empty when none).
    struct ShownSection {
        QString label;
        QStringList chips;
        QString more;
    };
    QList<ShownSection> shownSections() const { return shown_; }

private:
    QHBoxLayout* buildHeader(qsizetype links);
    QScrollArea* buildOutline(const QList<corpus::TopicSection>& sections);
    QWidget* buildSection(const corpus::TopicSection& section, QWidget* outline);
    QHBoxLayout* buildActions();

    QString topicID_;
    QString name_;
    std::int64_t verseID_;
    const corpus::KJVStore& kjv_;
    Actions actions_;
    double factor_ = 1;
    QList<ShownSection> shown_;
    QWidget* count_ = nullptr;
};

}  // namespace app
