#pragma once

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "screen_driver.h"
#include "scripted_seam.h"
#include "sheets.h"
#include "widgets.h"

// What the user saw of an import started on a screen.
struct ScreenImportSeen {
    bool dialogShown = false;  // the import dialog came up (and its import was pressed)
    QString dialogTitle;       // its title
    QPointer<QWidget> opener;  // its parent
    QStringList notices;       // boxes with an OK button shown since the start, in order
};

// Imports a spreadsheet through the screens as a user does: `start` is the
// user's action that opens the file dialog (a console's import button, or
// the opener's entry point); the file picked there is the fixture copied into
// the working folder as `pickedAs` (no fixture: the dialog is cancelled);
// when the import dialog comes up, its import button is pressed.
inline ScreenImportSeen ImportThroughScreen(ScriptedSeam& seam, const QString& fixture,
                                            const QString& pickedAs,
                                            const std::function<void()>& start) {
    seam.fileNames.push_back(
        fixture.isEmpty() ? QString() : CopySheetFixture(fixture, QDir::currentPath(), pickedAs));
    const size_t shownBefore = seam.shown.size();
    ScreenImportSeen seen;
    ScreenDriver driver({[&seen](QDialog* dialog) {
        seen.dialogShown = true;
        seen.dialogTitle = dialog->windowTitle();
        seen.opener = dialog->parentWidget();
        Click(dialog, "importButton");
    }});
    start();
    for (size_t i = shownBefore; i < seam.shown.size(); ++i) {
        if (seam.shown[i].kind == ScriptedSeam::Kind::Notice) {
            seen.notices << seam.shown[i].text;
        }
    }
    return seen;
}
