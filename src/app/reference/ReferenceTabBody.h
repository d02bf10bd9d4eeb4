#pragma once
#include "app/tabs/TabBody.h"
#include "desk/StoreFallback.h"
#include "layout_model/TabDescriptor.h"

#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace desk {
class LayoutController;
class StoreRegistry;
}  // namespace desk
namespace platform {
class Settings;
}

namespace app {

struct PaneEnvironment;

// What the reference tabs (dictionary, library, workbench) share: the controller, the settings and
// the interface text scale, resolved once from the pane's environment; the desktop's URL handler and
// the verse popover, which tests replace; and one way to run a store query that gives nothing on
// failure and says so in the log.
class ReferenceTabBody : public TabBody {
    Q_OBJECT
public:
    // Opens a link that leaves the application; the desktop's handler unless a test sets another.
    void setExternalOpener(std::function<bool(const QUrl&)> opener) { openExternal_ = std::move(opener); }
    // Shows a verse the reader clicked; the verse popover unless a test sets another.
    void setVersePresenter(std::function<void(std::int64_t)> present) { presentVerse_ = std::move(present); }

protected:
    ReferenceTabBody(const PaneEnvironment& env, const layout_model::TabDescriptor& tab, QWidget* parent);

    // --- The parts every reference tab is made of ---
    // Lays the tab out as a column headed by its search bar and a line under it, and gives the bar
    // for the tab's own controls; the tab's body goes into `column()` after.
    QHBoxLayout* buildSearchBar();
    QVBoxLayout* column() const { return column_; }
    // A search field with its clear button, for the bar.
    QLineEdit* makeSearchField(const QString& objectName, const QString& placeholder);
    // The splitter that holds the result list beside the page, below the bar.
    static QSplitter* resultSplitter(QWidget* parent, const QString& objectName);
    // Puts the list and the page into the splitter: the list keeps its width as the tab is resized.
    static void placeListAndPage(QSplitter* split, QWidget* list, QWidget* page, int listWidth,
                                 int pageWidth);
    // A page scrolling vertically, its parts in `column` with the tabs' margins; the tab adds a
    // stretch under its parts and then hands `widget` to `scroll`.
    struct ScrollingPage {
        QScrollArea* scroll;
        QWidget* widget;
        QVBoxLayout* column;
    };
    static ScrollingPage scrollingPage(QWidget* parent, const QString& objectName, int spacing);
    // Runs `render` whenever the reading font or the reading size changes.
    void followReadingStyle(std::function<void()> render);

    // An error of the store makes the query give nothing (an empty list, an absent value), logged
    // with `what`: a locked or damaged database must not pass for "nothing found" without a trace.
    template <typename Query>
    static auto storeQuery(const char* what, Query&& run) -> decltype(run()) {
        return desk::orNothing(what, std::forward<Query>(run));
    }

    desk::LayoutController* const controller_;
    // The controller's stores; none without a controller.
    desk::StoreRegistry* const stores_;
    platform::Settings* const settings_;
    layout_model::TabDescriptor tab_;
    // The interface text scale's factor when the tab was built.
    const double factor_;
    std::function<bool(const QUrl&)> openExternal_;
    std::function<void(std::int64_t)> presentVerse_;

private:
    QVBoxLayout* column_ = nullptr;
};

}  // namespace app
