/*
 * Runs a piece of work on a worker thread while the calling thread spins a local event loop, so
 * the screen keeps painting. An application-wide event filter lets user input reach only the
 * progress window. The worker reports through a callback that stores the label and counts under a
 * mutex and reads a cancel flag. A 50 ms timer on the calling thread copies those values into the
 * window. The window is made only if a single-shot delay fires before the work ends, and is
 * finished before it is destroyed.
 */
#include "progress_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

#include "data/adoconn.h"
#include "data/message_seam.h"

namespace {

// Written by the worker and read by the calling thread. Label, done and total change together
// under the mutex, so a reader never sees one step's label with another's counts. cancelled is
// atomic because the worker reads it without the lock.
struct SharedProgress {
    std::mutex mutex;
    QString label;
    int done = 0;
    int total = 0;
    std::atomic<bool> cancelled{false};
};

// Closing the progress window cancels the work (when it may be cancelled);
// either way the window stays until the work has ended.
class ProgressWindow : public QProgressDialog {
public:
    ProgressWindow(QWidget* parent, bool cancellable)
        : QProgressDialog(parent), m_cancellable(cancellable) {}
    // Until this runs, closeEvent and reject refuse to let the window go.
    void Finish() {
        m_finished = true;
        hide();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_finished) {
            QProgressDialog::closeEvent(event);
            return;
        }
        // The close is refused whether or not the work may be cancelled; only a cancellable run
        // turns it into a cancel request.
        event->ignore();
        if (m_cancellable) {
            emit canceled();
        }
    }

public:
    // Escape asks the work to stop; the window goes when the work has ended.
    void reject() override {
        if (m_finished) {
            QProgressDialog::reject();
        } else if (m_cancellable) {
            emit canceled();
        }
    }

private:
    bool m_cancellable;
    bool m_finished = false;
};

// While work runs, the user's input reaches only the progress window: the
// screen cannot start a second action under the first, and a window closed
// meanwhile stays until the work has ended (asking it to stop when it may).
class InputGate : public QObject {
public:
    InputGate(std::function<void()> cancel) : m_cancel(std::move(cancel)) {
        qApp->installEventFilter(this);
    }
    ~InputGate() override { qApp->removeEventFilter(this); }
    void SetProgress(QWidget* progress) { m_progress = progress; }

protected:
    // Before the progress window exists m_progress is null, so every listed kind of input is
    // swallowed everywhere. Afterwards only input aimed at widgets inside that window passes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
                return !InsideProgress(watched);
            // Another top-level window asked to close stays open, and the request becomes a
            // cancel, which cancel ignores when the run is not cancellable.
            case QEvent::Close:
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                    !InsideProgress(watched)) {
                    event->ignore();
                    m_cancel();
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

private:
    bool InsideProgress(QObject* watched) const {
        return m_progress && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == m_progress;
    }
    std::function<void()> m_cancel;
    QWidget* m_progress = nullptr;
};

}  // namespace

void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const WorkProgress& progress)>& work,
                     bool cancellable) {
    SharedProgress shared;
    // Runs on the worker thread, so it only writes shared and never touches the window.
    const WorkProgress report = [&shared](const QString& label, int done, int total) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.label = label;
            shared.done = done;
            shared.total = total;
        }
        return !shared.cancelled.load();
    };

    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The progress window is made only when the work outlasts the delay: a
    // quick action pays nothing for it.
    std::unique_ptr<ProgressWindow> dialog;
    // Takes effect once, because the flag only goes from false to true. A run that is not
    // cancellable ignores every request, including those from InputGate.
    const auto cancel = [&] {
        if (cancellable && !shared.cancelled) {
            shared.cancelled = true;
            if (dialog) {
                dialog->setLabelText(QStringLiteral("正在取消……"));
            }
        }
    };
    InputGate gate(cancel);
    const auto update = [&] {
        // Once cancelled, the window is left alone, so later reports do not overwrite the
        // cancelling label that cancel set.
        if (!dialog || shared.cancelled) {
            return;
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (!shared.label.isEmpty()) {
            dialog->setLabelText(shared.total > 0 ? QStringLiteral("%1 %2/%3")
                                                        .arg(shared.label)
                                                        .arg(shared.done)
                                                        .arg(shared.total)
                                                  : shared.label);
        }
        // Label L with done 3 and total 10 shows "L 3/10" and a bar at 3 of 10. With total 0 the
        // label shows alone, and range 0..0 gives the busy indicator.
        dialog->setMaximum(shared.total);
        dialog->setValue(shared.total > 0 ? shared.done : 0);
    };
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, update);
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, [&] {
        dialog = std::make_unique<ProgressWindow>(parent, cancellable);
        dialog->setWindowTitle(title);
        // Minimum duration 0 shows the window at once, since the delay has already passed. Without
        // auto close or auto reset, done reaching total neither hides nor rewinds it.
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumWidth(360);
        dialog->setLabelText(QStringLiteral("正在处理，请稍候……"));
        if (cancellable) {
            auto* button = new QPushButton(QStringLiteral("取消"), dialog.get());
            button->setAccessibleName(QStringLiteral("取消") + title);
            dialog->setCancelButton(button);
        } else {
            dialog->setCancelButton(nullptr);
        }
        QObject::connect(dialog.get(), &QProgressDialog::canceled, cancel);
        dialog->setRange(0, 0);
        dialog->setValue(0);
        // From here, input inside the window passes the gate, so its cancel button and Escape
        // work.
        gate.SetProgress(dialog.get());
        update();
        dialog->show();
        poll.start();
    });

    // The work captures this frame's locals by reference; the wait below keeps them alive until
    // the thread has fully ended.
    std::unique_ptr<QThread> worker(QThread::create([&] { work(report); }));
    QEventLoop loop;
    // finished is emitted on the worker thread, so quit is queued and handled once the loop runs.
    // Work that ends before exec still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    delay.start(kProgressDelayMs);
    worker->start();
    loop.exec();
    worker->wait();
    delay.stop();
    poll.stop();
    if (dialog) {
        dialog->Finish();
        // The gate drops its pointer before the window is destroyed, so it never compares against
        // freed memory. The gate removes its filter when this function returns.
        gate.SetProgress(nullptr);
        dialog.reset();
    }
    QApplication::restoreOverrideCursor();
}

bool RunDatabaseWork(QWidget* parent, const QString& title, const QString& file,
                     const std::function<void(CADOConn& conn, const WorkProgress& progress)>& work,
                     bool cancellable) {
    QString failure;
    bool opened = false;
    RunWithProgress(
        parent, title,
        [&](const WorkProgress& progress) {
            CADOConn conn;
            if (!conn.ConnectQuietly(file)) {
                failure = conn.FailureText();
                return;
            }
            opened = true;
            work(conn, progress);
        },
        cancellable);
    // The failure is shown on the calling thread after the run, since the work may not use the
    // seam.
    if (!opened) {
        Seam().Notice(failure, kProgramTitle);
    }
    return opened;
}
