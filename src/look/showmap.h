#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

namespace Ui {
class CShowMap;
}

// Where the picture viewer goes for a picture of `picture` pixels on a screen
// of `screen` pixels: left (W - w) / 3, top (H - h) / 3, width w + fx / 2,
// height h + c + fy / 2 (integer divisions; c the caption height, fx and fy the
// frame sizes). A picture larger than the screen gives negative coordinates.
QRect ShowMapPlacement(QSize picture, QSize screen, int captionHeight, int frameWidth,
                       int frameHeight);

// Where a viewer of `viewer` outer size goes beside a window so as not to
// cover it: right of the window when the screen has room there, else left of
// it, else at the screen's right edge; its top level with the window's and
// kept on the screen. Returns the viewer's top-left corner.
QPoint PlaceBesideWindow(const QRect& window, QSize viewer, const QRect& screen);

// The picture viewer: a modeless window "考题图片" that shows one picture file
// at its natural size from the client origin. Its close box only hides it; the
// opener destroys it (or its parent does).
class CShowMap : public QDialog {
    Q_OBJECT

public:
    explicit CShowMap(QWidget* parent = nullptr);
    ~CShowMap() override;

    // Set by the opener before Open().
    QString m_strPicturePath;

    // Places the window for the picture (the opening step) and shows it.
    void Open();
    // The window frame as placed by Open() (frame position and outer size).
    QRect Placement() const { return m_placement; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::CShowMap> m_ui;
    QRect m_placement;
    QImage m_picture;
};
