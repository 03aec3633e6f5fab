// The yardstick of start-up: a bare Qt dialog program of the login screen's
// size with one line edit, and nothing else.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include "startup_probe.h"

class BareDialog : public QDialog {
    Q_OBJECT

public:
    BareDialog() {
        setFixedSize(800, 600);
        auto* edit = new QLineEdit(this);  // owned by the dialog
        edit->setGeometry(150, 230, 190, 28);
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    bench::FirstPaintProbe probe("BareDialog", argc, argv);
    application.installEventFilter(&probe);
    BareDialog dialog;
    return dialog.exec();
}

#include "bare_dialog.moc"
