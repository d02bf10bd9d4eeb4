#pragma once
#include "corpus/ApparatusTypes.h"

#include <QUuid>
#include <QWidget>
#include <cstdint>

class QLabel;
class QPushButton;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

// One topic walked through Scripture: its header with "Follow thread", the outline sections of
// Torrey's and Nave's works, then the whole thread in canonical order, every verse as a chip that
// previews the verse and opens it in the reader.
class TopicDetailView : public QWidget {
    Q_OBJECT
public:
    TopicDetailView(desk::LayoutController& controller, const platform::Settings& settings,
                    const QUuid& paneID, const corpus::TopicSummary& topic, QWidget* parent = nullptr);

    const corpus::TopicSummary& topic() const { return topic_; }
    QPushButton* followButton() const { return follow_; }
    // The outline and thread headings in the order shown.
    QStringList headings() const;

    // Section labels at 0.86 × the reading size, chips at 0.75 × (the reading size counting as 14
    // while "bodySize" is unset).
    static double sectionLabelSize(const platform::Settings& settings);
    static double chipSize(const platform::Settings& settings);
    // "1 thread link", "4 thread links".
    static QString threadLinks(qsizetype links);

    void followThread();
    // Activates the pane, brings the reader to its tab and moves it to the verse, with history.
    static void openVerse(desk::LayoutController& controller, const QUuid& paneID, std::int64_t verseID);

private:
    QWidget* outlineGroup(const QString& heading, const QList<corpus::TopicSection>& sections,
                          QWidget* parent);
    QWidget* chipFlow(const QList<std::int64_t>& verseIDs, QWidget* parent);

    desk::LayoutController& controller_;
    const platform::Settings& settings_;
    QUuid paneID_;
    corpus::TopicSummary topic_;
    QList<std::int64_t> chain_;
    QPushButton* follow_ = nullptr;
    QList<QLabel*> headings_;
};

}  // namespace app
