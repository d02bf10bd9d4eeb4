#pragma once
#include "corpus/GeoStore.h"

#include <QWidget>
#include <functional>

class QColor;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace app {

// The place popover's content, 250 wide: the title with its article and the kind in capitals, the
// identification, "Study Note" and one link per dictionary article, the verse count and a scrolling
// list of at most 60 verse links.
class PlacePopoverContent : public QWidget {
    Q_OBJECT
public:
    struct Article {
        QString shortName;
        QString source;
        QString slug;
        bool operator==(const Article&) const = default;
    };
    struct Actions {
        std::function<QString(std::int64_t)> label;
        std::function<void(std::int64_t)> onOpenVerse;
        std::function<void(const QString& source, const QString& slug)> onOpenArticle;
        std::function<void()> onStudyNote;
    };

    static constexpr int contentWidth = 250;
    static constexpr int listMaximumHeight = 190;
    static constexpr int maxVerseRows = 60;

    PlacePopoverContent(const corpus::GeoPlace& place, const QList<std::int64_t>& verses,
                        const QList<Article>& articles, Actions actions, double factor,
                        QWidget* parent = nullptr);

    // "identified with Beitin · 70% confidence", or empty when there is no line to show.
    static QString identification(const corpus::GeoPlace& place);
    // The whole percentage of a confidence below 0.999, else none.
    static std::optional<int> confidencePercent(double confidence);

private:
    QHBoxLayout* buildHeader(const corpus::GeoPlace& place, double factor, const QColor& secondary);
    QWidget* buildLinks(const QList<Article>& articles, const Actions& actions, double factor);
    QScrollArea* buildVerseList(const QList<std::int64_t>& verses, const Actions& actions, double factor,
                                const QColor& secondary);
};

}  // namespace app
