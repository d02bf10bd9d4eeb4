#pragma once
#include "platform/LaunchFlags.h"
#include "tools/capture/PopoverShowOrder.h"
#include "tools/probes/ShootScript.h"
#include "tools/probes/ShootSequencer.h"

#include <QList>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace desk {
class LayoutController;
}
namespace VaultKit {
class VaultModel;
}

namespace app {

using desk::ShootSequencer;
using desk::ShootTask;

// The screenshot mode: under "-marketing-shots" or "-social-shots" it drives the ordinary desk
// (the desk controller, the vault model and the settings) through a fixed script of scenes,
// photographs the window after each into PNG files of an output folder in the private temporary
// folder, and ends the process. It shows no dialog and stops on no error: every outcome is a file,
// a beacon or a "SHOT" line on standard error.
//
// The script's texts and its moves on the desk are the desk's ShootScript; this class photographs.
// The run is one task of a ShootSequencer: the steps run on the main thread and every wait is a
// timer, so the desk draws and settles between steps.
class MarketingShoot : public QObject, public desk::ShootScript {
    Q_OBJECT
public:
    // The application's windows, in opening order.
    using WindowList = std::function<QList<QWidget*>()>;

    // The first visible reading text view in the widget tree, depth first.
    static QWidget* findReadingTextView(QWidget* root);
    // The window a run photographs: the first visible, else the first; none without windows.
    static QWidget* chooseWindow(const QList<QWidget*>& windows);

    // Starts the mode when its flags are present: creates the output folder, writes
    // "beacon-run.txt" and starts the run; returns at once. Without a flag nothing happens and
    // none is returned.
    static std::unique_ptr<MarketingShoot> start(const platform::LaunchFlags& flags,
                                                 desk::LayoutController& controller,
                                                 VaultKit::VaultModel* vault, WindowList windows);

    MarketingShoot(platform::LaunchFlags flags, WindowList windows, double timeScale = 1.0,
                   QObject* parent = nullptr);
    ~MarketingShoot() override;

    ShootSequencer& sequencer() { return sequencer_; }
    // How the process ends (QCoreApplication::exit by default) and where the "SHOT" lines go
    // (standard error by default); tests replace both.
    std::function<void(int status)> exitProcess;
    std::function<void(const QString& line)> announce;

    // --- The run ---
    ShootTask run(QString folder, desk::LayoutController* controller, VaultKit::VaultModel* vault);
    ShootTask marketingRun(desk::LayoutController* controller, VaultKit::VaultModel* vault, QWidget* window,
                           QString folder);
    ShootTask socialRun(desk::LayoutController* controller, VaultKit::VaultModel* vault, QWidget* window,
                        QString folder);
    void finish();

    // --- Scenes ---
    ShootTask readerScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask workbenchScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask marketingAtlasScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask heroScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask dialogueScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask languagesScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask commentaryScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask socialAtlasScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask peekScenes(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask topicsScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask socialNotesScene(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                               QWidget* window, QString folder);
    ShootTask socialPanesScene(desk::LayoutController* controller, QWidget* window, QString folder);
    ShootTask marketingNotesScene(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                  QWidget* window, QString folder);
    ShootTask marketingWorkspaceScene(desk::LayoutController* controller, QWidget* window, QString folder);

    // --- Shared operations ---
    // Writes "<folder>/<name>.png" and says "SHOT <path>", also when the write failed.
    void captureWindow(QWidget* window, const QString& folder, const QString& name);
    // Dark, light and dark again; leaves the application dark.
    ShootTask captureAppearances(QWidget* window, QString folder, QString scene);
    // The window ("-dark") and every other visible popover over 60 wide, in showing order, on the
    // page colour, with its offset from the window's top-left.
    void captureWithPopovers(QWidget* window, const QString& folder, const QString& scene);
    ShootTask sizeWindow(QWidget* window, double contentHeight);
    // One pane with the first scripture tab met in tree order (one is added when none exists).
    ShootTask resetDesk(desk::LayoutController* controller);
    // Writes the sample note into "<private temp>/marketing-vault" and opens that vault.
    ShootTask prepareSampleVault(VaultKit::VaultModel* vault);

    enum class Appearance { light, dark };
    // Sets the application palette dark or light.
    void setAppearance(Appearance appearance);

private:
    static void storeBodySize(double size);
    // The commentary, map and dictionary panes of the "panes" and "workspace" scenes; false when
    // the desk has no pane.
    ShootTask socialClose(desk::LayoutController* controller, QWidget* window, QString folder, QString stem,
                          double contentHeight, int verse, double settle);
    ShootTask splitFourPanes(desk::LayoutController* controller, bool* done);
    bool writeFile(const QString& folder, const QString& name, const QByteArray& data) const;

    platform::LaunchFlags flags_;
    WindowList windows_;
    ShootSequencer sequencer_;
    PopoverShowOrder popovers_;
    QPalette lightPalette_;
};

}  // namespace app
