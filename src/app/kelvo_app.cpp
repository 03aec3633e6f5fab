#include "kelvo_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "app_screens.h"
#include "data/gbk.h"
#include "data/message_seam.h"
#include "data/open_data.h"
#include "data/private_files.h"
#include "data/schema.h"
#include "data_folder.h"
#include "installation.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/widget_seam.h"
#include "records/vocabulary.h"

namespace {

bool ProcessAlive(qint64 pid) {
    if (pid <= 0) {
        return false;
    }
    // EPERM: the process lives, it only belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The name the system gives a process, as far as /proc tells it; empty
// when it cannot be read.
QString ProcessName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

QString CKelvoApp::LockFilePath() {
    return QDir::current().absoluteFilePath(QStringLiteral("kelvo.lock"));
}

CKelvoApp::CKelvoApp(bool setUpWhenEmpty)
    : m_lock(LockFilePath()), m_setUpWhenEmpty(setUpWhenEmpty) {
    // Only a dead holder makes the lock stale (QLockFile checks the process);
    // a long run must never look stale by age.
    m_lock.setStaleLockTime(0);
}

CKelvoApp::~CKelvoApp() = default;

void CKelvoApp::SayStartProblem(const QString& text) {
    std::fprintf(stderr, "Kelvo: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    Seam().Notice(text, kProgramTitle);
}

CKelvoApp::Lock CKelvoApp::TakeLock(QString* problem) {
    const QString path = LockFilePath();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *problem = QStringLiteral(
                       "无法启动：锁文件的位置%1被一个文件夹（或其他不是普通文件的东西）占用，"
                       "Kelvo无法确认没有另一个Kelvo正在使用这个工作文件夹。请删除它后再启动。")
                       .arg(Native(path));
        return Lock::Refused;
    }
    if (m_lock.tryLock(0)) {
        MakePrivate(path);
        return Lock::Taken;
    }
    if (m_lock.error() == QLockFile::PermissionError) {
        *problem = QStringLiteral("无法启动：不能在工作文件夹%1中建立锁文件%2：没有写入权限。")
                       .arg(Native(QDir::currentPath()), QFileInfo(path).fileName());
        return Lock::Refused;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        *problem = QStringLiteral("无法启动：不能建立锁文件%1（磁盘已满或文件夹无法写入？）。")
                       .arg(Native(path));
        return Lock::Refused;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.getLockInfo(&pid, &host, &application)) {
        if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
            *problem = QStringLiteral(
                           "无法启动：这个工作文件夹正被另一台计算机（%1）上的Kelvo使用"
                           "（锁文件%2）。")
                           .arg(host, Native(path));
            return Lock::Refused;
        }
        const QString name = ProcessName(pid);
        const bool sameProgram = name.isEmpty() || application.isEmpty() ||
                                 application.startsWith(name) || name.startsWith(application);
        if (ProcessAlive(pid) && sameProgram) {
            return Lock::HeldByLiveCopy;
        }
    }
    // A lock that names no holder (a run that died while making it) or one
    // whose holder has ended is removed.
    if (m_lock.removeStaleLockFile() && m_lock.tryLock(0)) {
        MakePrivate(path);
        return Lock::Taken;
    }
    *problem = QStringLiteral(
                   "无法启动：锁文件%1是一个已经结束的Kelvo留下的，但无法删除"
                   "（没有权限？）。请删除它后再启动。")
                   .arg(Native(path));
    return Lock::Refused;
}

bool CKelvoApp::SetUpDataFolder() {
    const QString folder = QDir::currentPath();
    const bool unfinished = QFileInfo::exists(QDir(folder).filePath(kSetupBuildFolder));
    // An unfinished set-up (cut off at the first start) is finished.
    if (!unfinished && HoldsInstallationPart(folder)) {
        return true;
    }
    QString error;
    if (CreateInstallation(folder, &error).isEmpty()) {
        SayStartProblem(
            QStringLiteral("无法在%1建立Kelvo数据文件夹：%2").arg(Native(folder), error));
        return false;
    }
    Seam().Notice(NewInstallationText(folder), kNoticeTitle);
    return true;
}

int CKelvoApp::Run() {
    InstallMessageSeam(std::make_unique<WidgetSeam>([this] { m_lock.unlock(); }));
    InstallChineseTranslations();
    QString problem;
    switch (TakeLock(&problem)) {
        case Lock::Taken:
            break;
        case Lock::HeldByLiveCopy:
            return 0;  // a copy is running on this data: leave it alone, show nothing
        case Lock::Refused:
            ApplyApplicationLook();
            SayStartProblem(problem);
            return 1;
    }
    ApplyApplicationLook();
    // Every seal hashes GB18030 bytes: without a sound encoder no seal can be
    // checked, so nothing may start.
    const QString encodingProblem = TextEncodingProblem();
    if (!encodingProblem.isEmpty()) {
        SayStartProblem(encodingProblem);
        return 1;
    }
    if (m_setUpWhenEmpty && !SetUpDataFolder()) {
        return 1;
    }
    QString sourceProblem;
    const DataSource source = ConfiguredDataSource(QDir::currentPath(), &sourceProblem);
    if (!sourceProblem.isEmpty()) {
        SayStartProblem(sourceProblem);
        return 1;
    }
    QStringList missing = MissingInstallationParts(QDir::currentPath());
    if (source.IsServer()) {
        // The server holds what these files hold on a PC of its own.
        missing.removeAll(kPersonnelDb);
        missing.removeAll(kQuestionsDb);
    }
    if (!missing.isEmpty()) {
        const bool unfinished = missing.removeAll(kSetupBuildFolder) > 0;
        QString text =
            QStringLiteral("工作文件夹%1不是完整的Kelvo安装").arg(Native(QDir::currentPath()));
        if (unfinished) {
            text += QStringLiteral("：安装程序没有完成（还有文件夹%1）").arg(kSetupBuildFolder);
        }
        if (!missing.isEmpty()) {
            text += QStringLiteral("，缺少：%1").arg(missing.join(QStringLiteral("、")));
        }
        text += QStringLiteral("。\n请用 kelvo-setup 完成或重新建立安装后再启动。");
        SayStartProblem(text);
        return 1;
    }
    // The data is opened once: older databases are brought up to this
    // program's tables before any screen reads them; a newer or unusable one,
    // or a server that cannot be used, stops the start.
    const QString databaseProblem = OpenData(QDir::currentPath());
    if (!databaseProblem.isEmpty()) {
        SayStartProblem(databaseProblem);
        return 1;
    }
    RegisterAllScreens();
    RunScreenLoop({ScreenId::Login, {}});
    return 0;
}
