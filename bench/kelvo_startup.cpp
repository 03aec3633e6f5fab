// Kelvo started as the program starts, up to the first paint of its login
// screen (or idle on it, see startup_probe.h).

#include <QApplication>

#include "app/kelvo_app.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvo"));
    bench::FirstPaintProbe probe("CLogin", argc, argv);
    application.installEventFilter(&probe);
    CKelvoApp kelvo;
    return kelvo.Run();
}
