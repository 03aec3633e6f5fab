#pragma once

// What the two start-up programs share: after the first paint of the window
// they wait for, they end the process at once (start-up measured); with
// "--cpu-after M" they stay M milliseconds on screen and print the CPU time
// the process has spent since it started; with "--idle N" they give the
// focus to the first line edit, stay idle for N seconds with its caret
// blinking, print the CPU time spent meanwhile in milliseconds and end.

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace bench {

inline double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

class FirstPaintProbe : public QObject {
public:
    // `windowClass`: the class name of the window whose first paint counts.
    FirstPaintProbe(const char* windowClass, int argc, char** argv) : m_windowClass(windowClass) {
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::strcmp(argv[i], "--idle") == 0) {
                m_idleSeconds = std::atoi(argv[i + 1]);
            }
            if (std::strcmp(argv[i], "--cpu-after") == 0) {
                m_cpuAfterMs = std::atoi(argv[i + 1]);
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_seen || !watched->isWidgetType() ||
            std::strcmp(watched->metaObject()->className(), m_windowClass) != 0) {
            return false;
        }
        m_seen = true;
        if (m_cpuAfterMs > 0) {
            QTimer::singleShot(m_cpuAfterMs, [] {
                std::printf("%.1f\n", ProcessCpuMs());
                std::fflush(nullptr);
                std::_Exit(0);
            });
            return false;
        }
        if (m_idleSeconds <= 0) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        auto* window = static_cast<QWidget*>(watched);
        QTimer::singleShot(0, window, [this, window] {
            if (auto* edit = window->findChild<QLineEdit*>()) {
                edit->setFocus();
            }
            m_idleStart = ProcessCpuMs();
            QTimer::singleShot(m_idleSeconds * 1000, [this] {
                std::printf("%.1f\n", ProcessCpuMs() - m_idleStart);
                std::fflush(nullptr);
                std::_Exit(0);
            });
        });
        return false;
    }

private:
    const char* m_windowClass;
    int m_idleSeconds = 0;
    int m_cpuAfterMs = 0;
    bool m_seen = false;
    double m_idleStart = 0;
};

}  // namespace bench
