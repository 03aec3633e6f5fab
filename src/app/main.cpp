#include <QApplication>
#include <cstdio>

#include "kelvo_app.h"

int main(int argc, char* argv[]) {
    // Without a display Qt would abort with a message about platform plugins.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(
            "Kelvo 需要图形桌面才能运行。请在桌面环境中启动，或在没有显示器的机器上使用"
            " xvfb-run -a kelvo 运行。\n"
            "Kelvo needs a graphical display. Start it from a desktop session, or on a"
            " machine without a display run it as: xvfb-run -a kelvo\n",
            stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvo"));
    CKelvoApp kelvo;
    return kelvo.Run();
}
