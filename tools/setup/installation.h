#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Adds content to an installation being built in the given folder (the demo);
// false with a reason stops the creation.
using InstallationContent = std::function<bool(const QString& folder, QString* error)>;

// Makes a fresh Kelvo installation in dir: the three keyed database files with
// every table, LastPass filled with the initial passwords' hashes, the picture
// folder QuestionMap, the two import templates, the printed-paper
// template wordtest.docx, and whatever addContent adds.
// Everything is built in a folder of its own and moved into place as the last
// step, so that a run cut off at any moment leaves either no installation or
// a whole one; running again after such a run finishes or starts over.
// Refuses a folder that already holds an installation. Returns the paths it
// made; on failure an empty list and the reason in *error.
QStringList CreateInstallation(const QString& dir, QString* error);
QStringList CreateInstallation(const QString& dir, QString* error,
                               const InstallationContent& addContent);
