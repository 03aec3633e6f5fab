/*
 * Decides which folder Kelvo works in and reads the command line. ChooseDataFolder prefers a named
 * folder, then the current one when HoldsInstallationPart finds any part there, then the per-user
 * folder, marking only that last choice per-user. The named folder comes from ParseProgramOptions
 * or DataFolderSetting.
 */
#include "data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "data/schema.h"
#include "data/settings_file.h"
#include "records/vocabulary.h"

DataFolderChoice ChooseDataFolder(const QString& current, const QString& named,
                                  const QString& perUser) {
    if (!named.isEmpty()) {
        // A relative name is taken from the current folder: exams with current /home/u gives
        // /home/u/exams, while an absolute name comes back unchanged.
        return {QDir(current).absoluteFilePath(named), false};
    }
    if (HoldsInstallationPart(current)) {
        return {current, false};
    }
    return {perUser, true};
}

bool HoldsInstallationPart(const QString& dir) {
    const QDir folder(dir);
    for (const QString& part : {kPersonnelDb, kQuestionsDb, kExamDb, kPictureFolder,
                                kSetupBuildFolder, QFileInfo(kSettingsPath).fileName()}) {
        // One part found in the folder is enough, and exists holds for files and folders alike.
        if (QFileInfo::exists(folder.filePath(part))) {
            return true;
        }
    }
    return false;
}

QString PerUserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DataFolderSetting() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kelvo"),
                             QStringLiteral("kelvo"));
    // Trimmed, so a value of only spaces counts as none.
    return settings.value(QStringLiteral("DataFolder")).toString().trimmed();
}

QString NewInstallationText(const QString& folder) {
    return QStringLiteral(
               "这是第一次在这台计算机上为您启动Kelvo，已经在%1建立了新的Kelvo数据文件夹，"
               "考试的全部数据都保存在这里。\n\n"
               "系统管理员（admin）和考试管理员（manager）现在使用初始密码，"
               "请登录后尽快修改这两个密码。")
        .arg(QDir::toNativeSeparators(folder));
}

ProgramOptions ParseProgramOptions(const QStringList& arguments) {
    ProgramOptions options;
    // Starts at 1 to skip the program's name. Arguments it does not know are passed over, and a
    // later --data replaces an earlier one.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else if (argument == QLatin1String("--data")) {
            // A missing or empty value stops the parse at once, so options after it are not read.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                options.problem = QStringLiteral("--data 后面缺少数据文件夹。");
                return options;
            }
            options.dataFolder = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--data="))) {
            // Seven is the length of --data=, so --data=/srv/k gives /srv/k and a bare --data=
            // gives an empty folder, the same as none.
            options.dataFolder = argument.mid(7);
        }
    }
    return options;
}

QString ProgramHelpText() {
    return QStringLiteral(
        "用法：kelvo [--data 文件夹]\n"
        "Usage: kelvo [--data DIR]\n"
        "\n"
        "奥凡考试系统（Kelvo）：题库、试卷、考生、考试与成绩。\n"
        "Kelvo examination system: question bank, papers, examinees, exams and scores.\n"
        "\n"
        "数据文件夹 / data folder:\n"
        "  当前文件夹中有Kelvo安装时使用当前文件夹；否则使用每个用户自己的数据文件夹\n"
        "  （~/.local/share/kelvo），第一次启动时自动建立。\n"
        "  The current folder when it holds a Kelvo installation; otherwise the user's\n"
        "  own data folder (~/.local/share/kelvo), set up on the first start.\n"
        "\n"
        "  --data DIR   使用 DIR 作为数据文件夹（空文件夹会自动建立安装）。\n"
        "               Use DIR as the data folder (an empty one is set up).\n"
        "               ~/.config/kelvo/kelvo.ini 中的 DataFolder=DIR 有同样的作用。\n"
        "               DataFolder=DIR in ~/.config/kelvo/kelvo.ini does the same.\n"
        "  --version    显示版本 / print the version\n"
        "  --help       显示本说明 / print this help\n");
}
