#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

// Plays a user in front of the screen loop: each step acts on the next modal
// screen that comes up. A screen left standing (after a failed step, or with
// no step left) is rejected, so a broken test ends instead of hanging.
class ScreenDriver : public QObject {
public:
    explicit ScreenDriver(std::vector<std::function<void(QDialog*)>> steps)
        : m_steps(std::move(steps)) {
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

    std::vector<std::function<void(QDialog*)>> m_steps;
    size_t m_next = 0;
    QPointer<QDialog> m_current;
    int m_idlePolls = 0;
    QTimer m_timer;
};
