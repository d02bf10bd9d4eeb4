#include "app/reference/ReferenceTabBody.h"

#include "app/popovers/VersePopoverContent.h"
#include "app/tabs/PaneEnvironment.h"
#include "desk/LayoutController.h"
#include "desk/UITextScale.h"

#include <QDesktopServices>

namespace app {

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
