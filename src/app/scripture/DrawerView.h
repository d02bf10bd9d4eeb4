#pragma once
#include "desk/DrawerContent.h"

#include <QWidget>
#include <cstdint>

class QHBoxLayout;
class QScrollArea;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

// The strip beneath the scripture text (while "showDrawer" is on): the chapter's profiles, topical
// threads, archaic words and people and places side by side. Reloaded at every drawing; a person or
// place opens the people-and-places tab of the active pane.
class DrawerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 148;
    static constexpr int sectionHeight = 124;
    static constexpr const char* accessibleLabel = "Beneath the text: apparatus for this chapter";

    DrawerView(desk::LayoutController& controller, platform::Settings& settings, std::int64_t book,
               std::int64_t chapter, QWidget* parent = nullptr);

    void setChapter(std::int64_t book, std::int64_t chapter);
    const desk::DrawerContent& content() const { return content_; }
    // Reruns the five queries and rebuilds the sections.
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyMaterial();
    int sectionHeightNow() const;
    void fitSections();
    QWidget* section(desk::DrawerContent::Section section);
    QWidget* profileRow(const corpus::ApparatusProfile& profile);
    QWidget* topicRow(const corpus::TopicTag& tag);
    QWidget* glossRow(const corpus::GlossEntry& gloss);
    QWidget* linkRow(const QString& symbol, const QString& name, std::optional<std::int64_t> person,
                     std::optional<std::int64_t> place);
    double scaled(double base) const;

    desk::LayoutController& controller_;
    platform::Settings& settings_;
    std::int64_t book_;
    std::int64_t chapter_;
    desk::DrawerContent content_;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace app
