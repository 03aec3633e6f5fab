/*
 * Records what a QPainter writes as text instead of pixels. The device owns a RecordingPaintEngine
 * and hands it to the painter. The engine stores each text item with the start of its baseline,
 * mapped through the current transform, and accepts everything else painted without keeping it.
 * LinesIn then groups the stored items into lines of text.
 */
#include "recording_paint_device.h"

#include <QPaintEngine>
#include <QTransform>
#include <algorithm>
#include <map>

class RecordingPaintEngine : public QPaintEngine {
public:
    // Every feature, so the painter hands texts over whole instead of as paths.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) {
            // The stored transform is replaced only when the transform is flagged dirty; other
            // state changes leave it as it was.
            m_transform = state.transform();
        }
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        // Mapping through the last transform gives page pixels, so text painted after a translate
        // or scale is recorded where it appears.
        texts.push_back({item.text(), m_transform.map(at)});
    }

    // Nothing else is kept.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

    std::vector<RecordingPaintDevice::Text> texts;

private:
    QTransform m_transform;
};

RecordingPaintDevice::RecordingPaintDevice(const QSize& size)
    : m_size(size), m_engine(std::make_unique<RecordingPaintEngine>()) {}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const {
    return m_engine.get();
}

const std::vector<RecordingPaintDevice::Text>& RecordingPaintDevice::Texts() const {
    return m_engine->texts;
}

QStringList RecordingPaintDevice::LinesIn(const QRectF& area) const {
    // Baselines a fraction of a pixel apart are one line.
    std::map<int, std::vector<const Text*>> lines;
    for (const Text& text : m_engine->texts) {
        if (area.contains(text.at)) {
            // Baselines fall into half-pixel buckets. y 100.1 and 100.2 both give 200 and join one
            // line, while 100.3 gives 201 and starts another. std::map keeps the buckets in rising
            // y, which is top to bottom.
            lines[qRound(text.at.y() * 2)].push_back(&text);
        }
    }
    QStringList joined;
    for (auto& [baseline, pieces] : lines) {
        // stable_sort orders the pieces left to right and keeps pieces with the same x in the
        // order they were painted.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Text* a, const Text* b) { return a->at.x() < b->at.x(); });
        QString line;
        for (const Text* piece : pieces) {
            line += piece->text;
        }
        joined << line;
    }
    return joined;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const {
    constexpr int kDotsPerInch = 96;
    switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres follow from 96 dots per inch: 794 pixels give 794 × 25.4 / 96 = 210.08,
            // rounded to 210.
            return qRound(m_size.width() * 25.4 / kDotsPerInch);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / kDotsPerInch);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDotsPerInch;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // With a pixel ratio of 1, this is the scale factor itself.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
    }
}
