#pragma once

#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class RecordingPaintEngine;

// A page that keeps the texts painted on it instead of their pixels: every
// text item the painter hands over, with the start of its baseline. Tests
// read what was written where; everything else painted is dropped.
class RecordingPaintDevice : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF at;  // the baseline's left end, in the page's pixels
    };

    explicit RecordingPaintDevice(const QSize& size);
    ~RecordingPaintDevice() override;
    RecordingPaintDevice(const RecordingPaintDevice&) = delete;
    RecordingPaintDevice& operator=(const RecordingPaintDevice&) = delete;

    QPaintEngine* paintEngine() const override;

    // Every text item in the order painted.
    const std::vector<Text>& Texts() const;
    // The lines of text whose baselines start inside the area, top to bottom;
    // the items of one baseline are joined left to right (a line may come in
    // pieces, one per font that holds its characters).
    QStringList LinesIn(const QRectF& area) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};
