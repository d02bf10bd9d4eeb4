#pragma once
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QTemporaryDir>
#include <memory>

namespace benchsupport {

// A desk on the real databases of the build (reader model, store registry, desk controller) in a
// temporary home holding the standard settings file.
struct RealDesk {
    QTemporaryDir home;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;

    RealDesk() {
        const QString resources = TOVRAMERE_RESOURCE_DIR;
        platform::Resources::setFolderOverride(resources);
        platform::Settings::resetStandard(home.path() + "/settings.json");
        reader = std::make_unique<desk::ReaderModel>(resources + "/kjv_core.sqlite", resources + "/Chapters",
                                                     platform::Settings::standard(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    }
    ~RealDesk() { platform::Resources::setFolderOverride({}); }
};

}  // namespace benchsupport
