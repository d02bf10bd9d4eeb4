#include "VaultKit/BookTable.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/AppRouter.h"
#include "desk/CommandLineRequest.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/QuitOnSignals.h"
#include "platform/SingleInstance.h"
#include "platform/StateFile.h"
#include "tools/capture/ResearchProbe.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

// One instance per user: a later launch forwards its link or intent to the running one and ends;
// the first builds the application, opens its window and answers what later launches forward.
int main(int argc, char** argv) {
    // Answered before any window system is needed: they work in a terminal without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s", qPrintable(desk::CommandLineRequest::usage()));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Tovramere Study %s\n", TOVRAMERE_VERSION);
            return 0;
        }
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tovramere Study");
    QApplication::setApplicationVersion(TOVRAMERE_VERSION);
    QApplication::setDesktopFileName("tovramere-study");

    const QStringList arguments = application.arguments().mid(1);

    const desk::CommandLineRequest request = desk::CommandLineRequest::parse(arguments);
    platform::SingleInstance instance(platform::SingleInstance::defaultName());
    if (const auto status = desk::forwardToRunningInstance(instance, request)) {
        // A probe asked of a second launch would otherwise end quietly with nothing measured.
        if (app::ResearchProbe::chosenMode(application.arguments()) != app::ResearchProbe::Mode::none) {
            std::fprintf(stderr, "tovramere-study: the probe did not run: another instance is running.\n");
            return 1;
        }
        return *status;
    }

    // The one instance now: what a killed earlier run left half-written beside its files goes.
    platform::StateFile::removeStaleTemporaries(platform::AppPaths::applicationSupport());
    platform::StateFile::removeStaleTemporaries(QFileInfo(platform::AppPaths::settingsFile()).absolutePath());

    // The book table ships with the application; without it no reference can be read.
    try {
        VaultKit::BookTable::loadShared();
    } catch (const VaultKit::BookTableError& e) {
        std::fprintf(stderr, "%s (%s)\n", e.what(), qPrintable(e.detail()));
        return 1;
    }

    // Logout (SIGTERM), a closed terminal and Ctrl+C end through the quit path, so pending saves land.
    platform::QuitOnSignals quitOnSignals;

    // Without the scripture database there is nothing to read: said once, and the launch ends.
    std::unique_ptr<app::TovramereStudyApp> created;
    try {
        app::TovramereStudyApp::Hooks hooks;
        // The developer probes act only under their own flags.
        hooks.researchProbe = &app::ResearchProbe::schedule;
        created =
            std::make_unique<app::TovramereStudyApp>(platform::LaunchFlags::current(), std::move(hooks));
    } catch (const desk::ScriptureUnavailable& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    app::TovramereStudyApp& study = *created;
    QWidget* window = study.openWindow();

    // A state file that could not be used is said once, without blocking the window.
    const auto tell = [window = QPointer<QWidget>(window)](const QString& message) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tovramere Study"), message,
                                    QMessageBox::Ok, window);
        box->setObjectName(QStringLiteral("stateNotice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    };
    for (const QString& message : platform::StateNotices::shared().messages()) tell(message);
    QObject::connect(&platform::StateNotices::shared(), &platform::StateNotices::reported, &application,
                     tell);
    study.announceRecoveredNotes(window);

    // Under "-uitest" the instance says when it is ready and, after each routed request, where the
    // reader stands, for the tests to watch.
    const bool uiTest = study.flags().uiTest();
    QPointer<desk::LayoutController> controller(study.controller());
    const auto trace = [uiTest, controller] {
        if (!uiTest || !controller) return;
        std::printf("position %lld %s\n", static_cast<long long>(controller->navigator().currentVerseID()),
                    controller->reader().referenceTitle().toUtf8().constData());
        std::fflush(stdout);
    };
    desk::AppRouter& router = desk::AppRouter::shared();
    // A later launch's request is answered in view: the window comes to the front first.
    QPointer<app::TovramereStudyApp> shell(&study);
    router.serve(instance, [shell, trace] {
        if (shell) shell->raiseWindow();
        trace();
    });
    if (request.isRequest()) {
        QTimer::singleShot(0, &application, [&router, request, trace] {
            router.perform(request, [trace](const QString& answer) {
                if (!answer.isEmpty()) std::printf("%s\n", answer.toUtf8().constData());
                trace();
            });
        });
    }
    if (uiTest) {
        std::printf("Tovramere Study: %lld books ready\n",
                    static_cast<long long>(study.model().store().books().size()));
        std::fflush(stdout);
    }
    const int status = QApplication::exec();
    // Whatever the quit flushes left queued (the last desk, an autosave) is on disk before exit.
    platform::FileWriteQueue::shared().waitForAll();
    return status;
}
