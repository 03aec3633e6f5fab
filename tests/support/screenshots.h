#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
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
