#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// Saves what a user sees when KELVO_SCREENSHOT_DIR names a folder: the
// window, and a second one (a picture viewer) where both stand on the screen.
inline void SaveForViewing(QWidget* window, const QString& name, QWidget* beside = nullptr) {
    const QString folder = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QCoreApplication::processEvents();
    if (!beside) {
        window->grab().save(folder + QLatin1Char('/') + name);
        return;
    }
    const QRect first(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect second(beside->mapToGlobal(QPoint(0, 0)), beside->size());
    const QRect all = first | second;
    QImage canvas(all.size(), QImage::Format_RGB32);
    canvas.fill(QColor(60, 70, 80));
    QPainter painter(&canvas);
    painter.drawPixmap(first.topLeft() - all.topLeft(), window->grab());
    painter.drawPixmap(second.topLeft() - all.topLeft(), beside->grab());
    painter.end();
    canvas.save(folder + QLatin1Char('/') + name);
}

// The same for a screen placed in the middle of a desktop of the given size
// under a plain title bar, so that what would not fit on it shows.
inline void SaveOnDesktop(QWidget* screen, const QString& name, QSize desktop) {
    const QString folder = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QCoreApplication::processEvents();
    const QPixmap shot = screen->grab();
    QImage canvas(desktop, QImage::Format_RGB32);
    canvas.fill(QColor(58, 84, 110));
    QPainter painter(&canvas);
    const QPoint at((desktop.width() - shot.width()) / 2, (desktop.height() - shot.height()) / 2);
    painter.fillRect(QRect(at.x(), at.y() - 30, shot.width(), 30), QColor(225, 230, 238));
    painter.drawText(QRect(at.x() + 10, at.y() - 30, shot.width(), 30), Qt::AlignVCenter,
                     screen->windowTitle());
    painter.drawPixmap(at, shot);
    painter.end();
    canvas.save(folder + QLatin1Char('/') + name);
}
