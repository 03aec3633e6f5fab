#pragma once

#include <QString>
#include <QStringList>

// Makes a fresh Kelvo installation in dir: the three keyed database files with
// every table, LastPass filled with the initial passwords' hashes, the picture
// folder QuestionMap, the two import templates and the printed-paper template
// wordtest.docx. Refuses to touch a folder that already holds any of these
// files. Returns the paths it made; on failure
// an empty list and the reason in *error.
QStringList CreateInstallation(const QString& dir, QString* error);
