#pragma once
#include "app/shell/ContentView.h"
#include "app/shell/ReadingFontChoices.h"
#include "platform/LaunchFlags.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace desk {
class ReaderModel;
class StoreRegistry;
}  // namespace desk

namespace platform {
class AppearanceChoice;
class MenuPlacement;
class RasterWarmUp;
class Settings;
class Updater;
}  // namespace platform

namespace app {

class MarketingShoot;

// The application: created once, before any window, it makes the shared models in a fixed order,
// wires them to each other and starts the launch work; then each window it opens gets its own root
// content over those same models. The models live until the application object goes.
class TovramereStudyApp : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Told the name of each start-up step as it runs (tests check the order).
        std::function<void(const QString& step)> log;
        // The background fix-up of an installed commentary database; runs on the thread pool
        // (ModuleManager::migrateCommentaryFTS when not given).
        std::function<void()> commentaryMigration;
        // The research probe of the developer launch modes; acts only under its flags.
        std::function<void(desk::LayoutController*)> researchProbe;
    };

    static constexpr int defaultWindowWidth = 1440;
    static constexpr int defaultWindowHeight = 900;

    // Runs the whole start-up. Ends the process (status 1, message on standard error) when the
    // scripture database cannot be opened.
    explicit TovramereStudyApp(platform::LaunchFlags flags, Hooks hooks = {}, QObject* parent = nullptr);
    ~TovramereStudyApp() override;

    // The defaults of the interface settings; answered while a key is absent, never written.
    static QVariantMap settingDefaults();
    // The installed reading fonts the "Reading Font" menu offers, worked out once per process.
    static const QList<ReadingFontChoice>& readingFontChoices() { return installedReadingFontChoices(); }

    // Opens one more window (the window scene) and queues its placement. The first window of a
    // launch comes back where the last one was left; one opened from another stands offset from it.
    ContentView* openWindow(QWidget* from = nullptr);
    QList<ContentView*> windows() const;
    // Brings the study window the reader used last to the front, restored from the task bar: a
    // request forwarded from another launch is answered in view.
    void raiseWindow();
    // Tells the reader, once, where the last run kept text it could not write to its notes (the
    // recovery folder, conflict copies made at quit). Non-modal over `window`.
    void announceRecoveredNotes(QWidget* window);

    const platform::LaunchFlags& flags() const { return flags_; }
    platform::Updater& updater() const { return *updater_; }
    desk::ReaderModel& model() const { return *model_; }
    VaultKit::VaultModel* vault() const { return vault_.get(); }
    desk::StoreRegistry& stores() const { return *stores_; }
    desk::LayoutController* controller() const { return controller_.get(); }
    desk::SessionModel* sessions() const { return sessions_.get(); }

signals:
    void windowOpened(app::ContentView* window);

private:
    void setUpAppearance(platform::Settings& settings);
    void openVault(platform::Settings& settings);
    void connectModels();
    void startBackgroundWork();
    void step(const QString& name);

    platform::LaunchFlags flags_;
    Hooks hooks_;
    std::unique_ptr<platform::RasterWarmUp> rasterWarmUp_;
    std::unique_ptr<platform::Updater> updater_;
    // View ▸ Appearance, applied to the application palette.
    std::unique_ptr<platform::AppearanceChoice> appearance_;
    std::unique_ptr<platform::MenuPlacement> menuPlacement_;
    std::unique_ptr<desk::ReaderModel> model_;
    std::unique_ptr<VaultKit::VaultModel> vault_;
    std::unique_ptr<desk::StoreRegistry> stores_;
    std::unique_ptr<desk::LayoutController> controller_;
    std::unique_ptr<desk::SessionModel> sessions_;
    QList<QPointer<ContentView>> windows_;
    // The screenshot mode, while it runs; last, so it goes before the models it drives.
    std::unique_ptr<MarketingShoot> shoot_;
};

}  // namespace app
