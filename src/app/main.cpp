#include "app/shell/TovramereStudyApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tovramere Study");
    QApplication::setApplicationVersion(TOVRAMERE_VERSION);
    QApplication::setDesktopFileName("tovramere-study");

    app::TovramereStudyApp study(platform::LaunchFlags::current());
    study.openWindow();
    return QApplication::exec();
}
