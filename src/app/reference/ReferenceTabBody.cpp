/*
 * Gives the reference tabs their common frame: the constructor resolves the controller, stores,
 * settings and text scale from the pane's environment, and the builders then put the search bar,
 * the splitter and the scrolling page together. A derived tab calls buildSearchBar() first,
 * because that is where the column behind column() comes into being. The link and verse handlers
 * are plain function members with default behaviour, so a caller can replace them after
 * construction.
 */
#include "app/reference/ReferenceTabBody.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "desk/LayoutController.h"
#include "desk/UITextScale.h"
#include "platform/Settings.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace app {

// Until this runs column() gives null, so a tab calls it before adding its body. The line goes
// into the column after the bar, and whatever the tab adds later lands below both.
QHBoxLayout* ReferenceTabBody::buildSearchBar() {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(8);
    column_->addLayout(bar);
    column_->addWidget(horizontalDivider(this));
    return bar;
}

QLineEdit* ReferenceTabBody::makeSearchField(const QString& objectName, const QString& placeholder) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    return field;
}

QSplitter* ReferenceTabBody::resultSplitter(QWidget* parent, const QString& objectName) {
    auto* split = new QSplitter(Qt::Horizontal, parent);
    split->setObjectName(objectName);
    split->setChildrenCollapsible(false);
    return split;
}

void ReferenceTabBody::placeListAndPage(QSplitter* split, QWidget* list, QWidget* page, int listWidth,
                                        int pageWidth) {
    split->addWidget(list);
    split->addWidget(page);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // These are starting widths; the stretch factors above then give the spare width of a resize
    // to the page.
    split->setSizes({listWidth, pageWidth});
}

ReferenceTabBody::ScrollingPage ReferenceTabBody::scrollingPage(QWidget* parent, const QString& objectName,
                                                                int spacing) {
    QScrollArea* scroll = verticalScrollArea(parent, objectName);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(spacing);
    return {scroll, page, column};
}

void ReferenceTabBody::followReadingStyle(std::function<void()> render) {
    // The settings report changes by key, so unrelated keys are filtered out here. With the tab as
    // context object the connection ends when the tab is destroyed, and `render` may capture it.
    connect(settings_, &platform::Settings::changed, this, [render = std::move(render)](const QString& key) {
        if (key == DodozadAre::Fonts::readingFontKey() || key == u"bodySize") render();
    });
}

// The member order in the class matters: `settings_` is initialised before `factor_`, which reads
// it.
ReferenceTabBody::ReferenceTabBody(const PaneEnvironment& env, const layout_model::TabDescriptor& tab,
                                   QWidget* parent)
    : TabBody(tab.id, parent),
      controller_(env.controller),
      stores_(env.controller ? &env.controller->stores() : nullptr),
      settings_(&env.settingsOrStandard()),
      tab_(tab),
      factor_(desk::factor(desk::currentUITextScale(*settings_))),
      openExternal_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      presentVerse_([this](std::int64_t id) {
          if (controller_) VersePopoverContent::present(id, *controller_);
      }) {}

}  // namespace app
