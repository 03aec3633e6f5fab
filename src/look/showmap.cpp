#include "showmap.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "ui_showmap.h"

QRect ShowMapPlacement(QSize picture, QSize screen, int captionHeight, int frameWidth,
                       int frameHeight) {
    const int w = picture.width();
    const int h = picture.height();
    return QRect((screen.width() - w) / 3, (screen.height() - h) / 3, w + frameWidth / 2,
                 h + captionHeight + frameHeight / 2);
}

QPoint PlaceBesideWindow(const QRect& window, QSize viewer, const QRect& screen) {
    constexpr int kGap = 8;
    const int top = std::clamp(window.top(), screen.top(),
                               std::max(screen.top(), screen.bottom() + 1 - viewer.height()));
    const QRect right(QPoint(window.right() + 1 + kGap, top), viewer);
    if (screen.contains(right)) {
        return right.topLeft();
    }
    const QRect left(QPoint(window.left() - kGap - viewer.width(), top), viewer);
    if (screen.contains(left)) {
        return left.topLeft();
    }
    return QPoint(std::max(screen.left(), screen.right() + 1 - viewer.width()), top);
}

CShowMap::CShowMap(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CShowMap>()) {
    m_ui->setupUi(this);
}

CShowMap::~CShowMap() = default;

void CShowMap::Open() {
    m_picture = QImage(m_strPicturePath);
    const QImage& picture = m_picture;
    QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = display ? display->geometry().size() : QSize(1024, 768);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    m_placement = ShowMapPlacement(picture.size(), screenSize, caption, 2 * frame, 2 * frame);

    // Qt sizes the client area and the window manager adds caption and frame
    // around it, so the client gets the outer size less the caption.
    move(m_placement.topLeft());
    if (picture.isNull()) {
        resize(240, 80);  // room for the notice that the file is no picture
    } else {
        resize(m_placement.width(), m_placement.height() - caption);
    }
    show();
    update();
}

void CShowMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Decoded once when the viewer opened.
    if (m_picture.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("无法显示该图片"));
        return;
    }
    painter.drawImage(QPoint(0, 0), m_picture);
}

void CShowMap::closeEvent(QCloseEvent* event) {
    // The close box only hides the viewer; the opener still owns it.
    hide();
    event->ignore();
}
