#pragma once

#include <QString>
#include <QStringList>

// Which folder Kelvo works in. Started in a folder that holds an installation
// (as the README's start command does), Kelvo works there; started from the
// desktop's menu it works in a data folder of the user's own, made on the
// first start. A folder named with --data, or in the user's settings, is used
// instead of both.
struct DataFolderChoice {
    QString path;
    bool perUser = false;  // the desktop's per-user data folder
};

// `named`: the folder of --data or of the user's settings, empty when none.
DataFolderChoice ChooseDataFolder(const QString& current, const QString& named,
                                  const QString& perUser);

// True when any part of an installation lies in dir (a database file, the
// picture folder, the settings file or an unfinished installation): such a
// folder is never set up anew, only used or refused as incomplete.
bool HoldsInstallationPart(const QString& dir);

// ~/.local/share/kelvo on a freedesktop system.
QString PerUserDataFolder();

// The folder the user named in ~/.config/kelvo/kelvo.ini (DataFolder=…);
// empty when none.
QString DataFolderSetting();

// What the first start in a new folder says once the installation is made.
QString NewInstallationText(const QString& folder);

// Options Kelvo understands; everything else is left to Qt.
struct ProgramOptions {
    bool help = false;
    bool version = false;
    QString dataFolder;  // --data DIR
    QString problem;     // an option that cannot be used, said on the terminal
};
ProgramOptions ParseProgramOptions(const QStringList& arguments);
QString ProgramHelpText();
