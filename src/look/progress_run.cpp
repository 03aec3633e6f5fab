#include "progress_run.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

#include "data/adoconn.h"
#include "look/connect_or_say.h"

namespace {

struct SharedProgress {
    std::mutex mutex;
    QString label;
    int done = 0;
    int total = 0;
    std::atomic<bool> cancelled{false};
};

}  // namespace

void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const WorkProgress& progress)>& work) {
    SharedProgress shared;
    const WorkProgress report = [&shared](const QString& label, int done, int total) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.label = label;
            shared.done = done;
            shared.total = total;
        }
        return !shared.cancelled.load();
    };

    QProgressDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumWidth(360);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setAccessibleName(QStringLiteral("取消导入"));
    dialog.setCancelButton(cancel);
    dialog.setRange(0, 0);
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        shared.cancelled = true;
        dialog.setLabelText(QStringLiteral("正在取消……"));
    });

    std::unique_ptr<QThread> worker(QThread::create([&] { work(report); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (shared.cancelled) {
            return;
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        dialog.setLabelText(
            shared.total > 0
                ? QStringLiteral("%1 %2/%3").arg(shared.label).arg(shared.done).arg(shared.total)
                : shared.label);
        dialog.setMaximum(shared.total);
        dialog.setValue(shared.total > 0 ? shared.done : 0);
    });
    poll.start(50);
    worker->start();
    loop.exec();
    worker->wait();
    poll.stop();
}

bool RunDatabaseWork(
    QWidget* parent, const QString& title, const QString& file,
    const std::function<void(CADOConn& conn, const WorkProgress& progress)>& work) {
    CADOConn conn;
    if (!ConnectOrSay(conn, file)) {
        return false;
    }
    RunWithProgress(parent, title, [&](const WorkProgress& progress) { work(conn, progress); });
    conn.Disconnect();
    return true;
}
