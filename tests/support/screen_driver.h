#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

// One user's action on the screen that came up.
using ScreenStep = std::function<void(QDialog*)>;

// The screen that came up as the screen class a step expects; null, with the
// test failed, when another screen came up.
template <class Screen>
Screen* ExpectScreen(QDialog* dialog) {
    auto* screen = qobject_cast<Screen*>(dialog);
    if (!screen) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected screen %1").arg(dialog->windowTitle())),
                     __FILE__, __LINE__);
    }
    return screen;
}

// Plays a user in front of the screen loop: each step acts on the next modal
// screen that comes up. A screen left standing (after a failed step, or with
// no step left) is rejected, so a broken test ends instead of hanging.
class ScreenDriver : public QObject {
public:
    explicit ScreenDriver(std::vector<ScreenStep> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, &ScreenDriver::Poll);
        m_timer.start(10);
    }
    size_t StepsDone() const { return m_next; }

private:
    void Poll() {
        auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!screen) {
            return;
        }
        if (screen == m_current) {
            if (++m_idlePolls > 500) {
                screen->reject();
            }
            return;
        }
        m_current = screen;
        m_idlePolls = 0;
        if (m_next < m_steps.size()) {
            m_steps[m_next++](screen);
        } else {
            screen->reject();
        }
    }

    std::vector<ScreenStep> m_steps;
    size_t m_next = 0;
    QPointer<QDialog> m_current;
    int m_idlePolls = 0;
    QTimer m_timer;
};
