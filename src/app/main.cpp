#include "desk/AppRouter.h"
#include "desk/CommandLineRequest.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "desk/StoreRegistry.h"
#include "platform/LaunchFlags.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>

// Minimal start-up until the window exists: one instance per user that holds the reader, the desk controller,
// the study sessions and the router, and answers the requests later launches forward.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const desk::CommandLineRequest request = desk::CommandLineRequest::parse(app.arguments().mid(1));
    platform::SingleInstance instance(platform::SingleInstance::defaultName());
    if (const auto status = desk::forwardToRunningInstance(instance, request)) return *status;

    const bool uiTest = platform::LaunchFlags::current().uiTest();
    platform::Settings& settings = platform::Settings::standard();
    const auto reader = desk::ReaderModel::createOrExit(settings, uiTest);
    desk::StoreRegistry stores(uiTest);
    desk::LayoutController controller(*reader, nullptr, stores, uiTest);
    desk::SessionModel sessions(stores.sessions());

    // Every link holds its target weakly, as the window's start-up will.
    QPointer<desk::LayoutController> weakController(&controller);
    QPointer<desk::SessionModel> weakSessions(&sessions);
    sessions.currentLayoutJSON = [weakController] {
        return weakController ? weakController->layoutJSON() : QStringLiteral("{}");
    };
    sessions.applyLayout = [weakController](const layout_model::Layout& layout) {
        if (weakController) weakController->replaceLayout(layout);
    };
    controller.setOnNavigate([weakSessions](const QString& label) {
        if (weakSessions) weakSessions->recordVisit(label);
    });

    desk::AppRouter& router = desk::AppRouter::shared();
    router.controller = &controller;
    router.sessions = &sessions;
    // Under "-uitest" each routed request reports where the reader stands, for the tests to watch.
    const auto trace = [uiTest, weakController] {
        if (!uiTest || !weakController) return;
        std::printf("position %lld %s\n", static_cast<long long>(weakController->currentVerseID()),
                    weakController->reader().referenceTitle().toUtf8().constData());
        std::fflush(stdout);
    };
    router.serve(instance, trace);
    if (request.isRequest()) {
        QTimer::singleShot(0, &app, [&router, request, trace] {
            const QString answer = router.perform(request);
            if (!answer.isEmpty()) std::printf("%s\n", answer.toUtf8().constData());
            trace();
        });
    }

    std::printf(
        "Tovramere Study: %lld books ready; waiting for requests (the "
        "study window is not built yet).\n",
        static_cast<long long>(reader->store().books().size()));
    std::fflush(stdout);
    return app.exec();
}
