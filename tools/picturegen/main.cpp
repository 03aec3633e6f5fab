// kelvo-picturegen: draws the pictures bundled with Kelvo (login background, button faces,
// badge, watermark, answer marks, score sheet, stamp and tool-bar icons) and writes each one
// as OUTDIR/<number>.png.
//
// Fonts are picked by family name: "WenQuanYi Micro Hei" (sans), "AR PL UKai CN" (brush
// lettering) and "AR PL UMing CN" (Ming style). On Debian they come from the packages
// fonts-wqy-microhei, fonts-arphic-ukai and fonts-arphic-uming.
//
// Everything is drawn from code so the pictures can be regenerated and stay consistent; the
// only randomness (paper fibres, ink texture, wave glints) uses fixed seeds, so the output is
// the same on every run.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtMath>

#include <cstdio>
#include <vector>

namespace {

// These exact family names are matched case by case in checkFonts; main stops before drawing if
// any one is absent, so a missing font never silently changes the output.
const QString kSans = QStringLiteral("WenQuanYi Micro Hei");
const QString kBrush = QStringLiteral("AR PL UKai CN");
const QString kMing = QStringLiteral("AR PL UMing CN");

// Ideographic space (U+3000) and full-width colon keep the captions aligned like the screen's.
const QString kUserCaption = QStringLiteral("用户名：");
const QString kPasswordCaption = QStringLiteral("密\u3000码：");

// Sizes are given in pixels, not points, so glyph size does not depend on the screen DPI. The
// pixel sizes used throughout are tuned to the fixed image sizes listed in pictures().
QFont makeFont(const QString& family, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Hinting snaps glyphs to the pixel grid, which looks ragged on rotated or scaled text.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Takes the colour by value, so the caller's colour is not changed. Used with 0 to build fully
// transparent ends for gradients.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// A QPainter does not inherit hints from another painter. Each new painter, including the
// off-image layer painters in drawWatermark and drawStamp, calls this itself.
void setupPainter(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
}

// Sets both font and pen on the shared painter, and leaves them set after it returns. Later
// drawing calls on the same painter inherit them unless they set their own.
void drawText(QPainter& p, const QRectF& rect, const QFont& font, const QColor& color,
              const QString& text, int flags = Qt::AlignCenter) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, flags, text);
}

// The shadow copy is drawn first, shifted down by offset, and the main text is painted over it.
// Only the lower fringe of the shadow stays visible, which gives a one-sided drop shadow.
void drawShadowedText(QPainter& p, const QRectF& rect, const QFont& font, const QColor& color,
                      const QColor& shadow, const QString& text, int flags = Qt::AlignCenter,
                      qreal offset = 1.0) {
    drawText(p, rect.translated(0, offset), font, shadow, text, flags);
    drawText(p, rect, font, color, text, flags);
}

// Text as an outline path centred on `center`; used where glyphs need a gradient or stroke.
QPainterPath centredTextPath(const QFont& font, const QString& text, QPointF center) {
    // addText puts the baseline at y 0, so the glyphs sit mostly above the origin.
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Centring uses the bounding box of the actual outlines rather than font metrics. Strings with
    // descenders or wide side bearings therefore land on their visible ink centre.
    const QRectF box = path.boundingRect();
    path.translate(center - box.center());
    return path;
}

// A fake soft shadow: stacked rounded rectangles growing outwards with falling alpha.
void drawSoftShadow(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, int spread,
                    QPointF offset) {
    // Saved and restored so that the caller's pen and brush survive the NoPen/brush changes below.
    p.save();
    p.setPen(Qt::NoPen);
    // Draws from the largest ring inwards, so the smaller, denser rings stack on top. For spread 0
    // the loop never runs, so the division by spread*spread below is never reached.
    for (int i = spread; i >= 1; --i) {
        const qreal grow = i;
        // Integer arithmetic. With alpha 70 and spread 8, i = 8 gives 70·1/64 = 1 and i = 1 gives
        // 560/64 = 8. The overlap of all eight rings darkens the shadow towards the panel edge.
        const int alpha = color.alpha() * (spread - i + 1) / (spread * spread);
        p.setBrush(withAlpha(color, alpha));
        // The corner radius grows with the ring, so every ring keeps the same distance from the
        // rectangle on all sides.
        p.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow).translated(offset), radius + grow,
                          radius + grow);
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Login background (161)

void drawCloud(QPainter& p, QPointF c, qreal s, qreal opacity) {
    QPainterPath cloud;
    // WindingFill makes the overlaps of the ellipses and the base bar count as filled.
    // simplified() then merges them into one outline, so the opacity and gradient below apply once
    // and overlaps do not show darker.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QPointF(c.x() - 30 * s, c.y() + 2 * s), 24 * s, 15 * s);
    cloud.addEllipse(QPointF(c.x() - 6 * s, c.y() - 9 * s), 26 * s, 22 * s);
    cloud.addEllipse(QPointF(c.x() + 22 * s, c.y() - 3 * s), 21 * s, 17 * s);
    cloud.addEllipse(QPointF(c.x() + 42 * s, c.y() + 5 * s), 16 * s, 11 * s);
    cloud.addRoundedRect(QRectF(c.x() - 52 * s, c.y() + 1 * s, 110 * s, 15 * s), 7.5 * s, 7.5 * s);
    cloud = cloud.simplified();

    const QRectF box = cloud.boundingRect();
    // The gradient spans the cloud's own box, so the blue-grey underside stays at the bottom
    // whatever the scale s.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, QColor(255, 255, 255));
    fill.setColorAt(0.6, QColor(246, 250, 254));
    fill.setColorAt(1.0, QColor(214, 228, 242));

    p.save();
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(cloud);
    p.restore();
}

void drawGull(QPainter& p, QPointF c, qreal s) {
    QPainterPath gull;
    // Two quadratic curves meet at the centre point, which lies lower than both wing tips, giving
    // the flattened M of a gull in flight.
    gull.moveTo(c.x() - 7 * s, c.y() - 1 * s);
    gull.quadTo(c.x() - 3.5 * s, c.y() - 4 * s, c.x(), c.y() + 0.5 * s);
    gull.quadTo(c.x() + 3.5 * s, c.y() - 4 * s, c.x() + 7 * s, c.y() - 1 * s);
    p.save();
    p.setPen(QPen(QColor(40, 62, 96, 190), 1.3 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(gull);
    p.restore();
}

// Sailboat in local coordinates: waterline at y = 0, mast at x = 0, about 100 units tall.
void drawSailboat(QPainter& p, QPointF waterline, qreal s) {
    p.save();
    // All coordinates below are in sail units. With s 0.82 as used by drawLoginBackground, the
    // 104-unit mast is about 85 px tall, so its top sits near y 319 for a waterline at 404.
    p.translate(waterline);
    p.scale(s, s);

    // Shadow and broken reflection on the water.
    p.setPen(Qt::NoPen);
    // The water shadow and glints are painted before the hull, so the hull covers their upper part
    // and only the reflection below the waterline stays visible.
    p.setBrush(QColor(14, 52, 92, 60));
    p.drawEllipse(QPointF(2, 3), 36, 3.5);
    QPen glint(QColor(255, 255, 255, 90), 1.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(glint);
    p.drawLine(QPointF(-20, 8), QPointF(-4, 8));
    p.drawLine(QPointF(6, 11), QPointF(22, 11));
    p.drawLine(QPointF(-10, 14), QPointF(4, 14));

    // Mast and boom.
    p.setPen(QPen(QColor(92, 64, 51), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -9), QPointF(0, -104));
    p.setPen(QPen(QColor(92, 64, 51), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -16), QPointF(-32, -16));

    // Main sail, bellied slightly by the wind.
    QPainterPath main;
    main.moveTo(-1.5, -100);
    main.cubicTo(-14, -72, -26, -40, -31, -18);
    main.lineTo(-1.5, -18);
    main.closeSubpath();
    // Horizontal gradient from the sail's outer edge at x −31 to the mast. The side near the mast
    // comes out shaded.
    QLinearGradient mainFill(-31, 0, 0, 0);
    mainFill.setColorAt(0.0, QColor(255, 255, 255));
    mainFill.setColorAt(0.75, QColor(244, 247, 251));
    mainFill.setColorAt(1.0, QColor(212, 222, 234));
    p.setPen(QPen(QColor(170, 186, 206), 0.8));
    p.setBrush(mainFill);
    p.drawPath(main);
    // Sail seams.
    p.setPen(QPen(QColor(200, 210, 224), 0.7));
    p.drawLine(QPointF(-5, -78), QPointF(-12, -70));
    p.drawLine(QPointF(-4, -56), QPointF(-20, -46));
    p.drawLine(QPointF(-3, -36), QPointF(-26, -28));

    // Jib.
    QPainterPath jib;
    jib.moveTo(2.5, -94);
    jib.cubicTo(16, -66, 30, -36, 36, -14);
    jib.lineTo(2.5, -14);
    jib.closeSubpath();
    QLinearGradient jibFill(2, 0, 36, 0);
    jibFill.setColorAt(0.0, QColor(222, 231, 241));
    jibFill.setColorAt(0.35, QColor(255, 255, 255));
    jibFill.setColorAt(1.0, QColor(246, 248, 252));
    p.setPen(QPen(QColor(170, 186, 206), 0.8));
    p.setBrush(jibFill);
    p.drawPath(jib);

    // Pennant.
    QPainterPath flag;
    flag.moveTo(0, -104);
    flag.quadTo(6, -102, 12, -101);
    flag.quadTo(6, -99.5, 0, -98);
    flag.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 68, 68));
    p.drawPath(flag);

    // Hull.
    QPainterPath hull;
    // The deck line is at y −10 and the keel at y 2. The keel therefore dips two units below the
    // waterline origin into the water.
    hull.moveTo(-38, -10);
    hull.lineTo(40, -10);
    hull.cubicTo(35, -3, 30, 2, 24, 2);
    hull.lineTo(-26, 2);
    hull.cubicTo(-31, 2, -35, -4, -38, -10);
    hull.closeSubpath();
    // The hull gradient runs vertically over exactly the hull's 12-unit height.
    QLinearGradient hullFill(0, -10, 0, 2);
    hullFill.setColorAt(0.0, QColor(52, 74, 110));
    hullFill.setColorAt(1.0, QColor(24, 38, 62));
    p.setBrush(hullFill);
    p.drawPath(hull);
    p.setPen(QPen(QColor(230, 80, 70), 1.6));
    p.drawLine(QPointF(-35, -7), QPointF(37, -7));
    p.setPen(QPen(QColor(255, 255, 255, 160), 0.8));
    // The white deck highlight is drawn last, over the top edge of the hull outline.
    p.drawLine(QPointF(-38, -10), QPointF(40, -10));

    p.restore();
}

void drawIsland(QPainter& p, qreal left, qreal right, qreal horizon, qreal height,
                const QColor& color) {
    // Control points are fractions of the width and height, so one outline serves islands of any
    // size. The peak reaches the full height at 28 % of the width.
    const qreal w = right - left;
    QPainterPath hill;
    hill.moveTo(left, horizon);
    hill.cubicTo(left + w * 0.18, horizon - height * 0.55, left + w * 0.28, horizon - height,
                 left + w * 0.45, horizon - height * 0.95);
    hill.cubicTo(left + w * 0.6, horizon - height * 0.9, left + w * 0.7, horizon - height * 0.5,
                 left + w * 0.82, horizon - height * 0.42);
    hill.cubicTo(left + w * 0.9, horizon - height * 0.38, left + w * 0.96, horizon - height * 0.1,
                 right, horizon);
    hill.closeSubpath();
    // The fill runs from the peak colour down to a 12 % lighter tone at the horizon, which reads
    // as haze at the base.
    QLinearGradient fill(0, horizon - height, 0, horizon);
    fill.setColorAt(0.0, color);
    fill.setColorAt(1.0, color.lighter(112));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(hill);
}

// A login column: translucent panel, heading and the two captions left of the edit boxes.
void drawLoginColumn(QPainter& p, qreal columnLeft, qreal columnRight, qreal editLeft,
                     const QString& heading) {
    // The panel reaches 14 px beyond the column on each side and spans y 172 to 364. For the
    // column 80..340 this gives x 66 with width 288.
    const QRectF panel(columnLeft - 14, 172, columnRight - columnLeft + 28, 192);
    drawSoftShadow(p, panel, 14, QColor(10, 40, 80, 70), 8, QPointF(0, 3));

    QLinearGradient fill(panel.topLeft(), panel.bottomLeft());
    fill.setColorAt(0.0, QColor(255, 255, 255, 178));
    fill.setColorAt(1.0, QColor(240, 247, 255, 150));
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(panel, 14, 14);

    const QColor ink(28, 56, 98);
    // The heading band runs from y 183 to 215; the accent rule at y 219 sits just below it.
    drawText(p, QRectF(columnLeft, 183, columnRight - columnLeft, 32),
             makeFont(kSans, 20, QFont::Bold), ink, heading);

    // A short accent rule under the heading.
    const qreal mid = (columnLeft + columnRight) / 2;
    // The gradient is transparent at both ends and strongest at the middle, so the 120 px rule
    // fades out at each side.
    QLinearGradient rule(mid - 60, 0, mid + 60, 0);
    rule.setColorAt(0.0, QColor(60, 120, 200, 0));
    rule.setColorAt(0.5, QColor(60, 120, 200, 220));
    rule.setColorAt(1.0, QColor(60, 120, 200, 0));
    p.setPen(QPen(QBrush(rule), 2));
    p.drawLine(QPointF(mid - 60, 219), QPointF(mid + 60, 219));

    const QFont caption = makeFont(kSans, 15);
    const QColor captionInk(36, 56, 86);
    const int flags = Qt::AlignRight | Qt::AlignVCenter;
    // Captions are right-aligned to end 6 px before editLeft. For columnLeft 80 and editLeft 150
    // the box starts at x 70 and is 74 wide, so the text ends at x 144. The y values 230 and 275
    // are fixed rows; the boxes are 28 px tall.
    drawText(p, QRectF(columnLeft - 10, 230, editLeft - 6 - (columnLeft - 10), 28), caption,
             captionInk, kUserCaption, flags);
    drawText(p, QRectF(columnLeft - 10, 275, editLeft - 6 - (columnLeft - 10), 28), caption,
             captionInk, kPasswordCaption, flags);
}

void drawLoginBackground(QPainter& p, QSize size) {
    const qreal w = size.width();
    const qreal h = size.height();
    // A fixed horizon height. The island, sea, haze, wave and sailboat positions below are all
    // measured from it.
    const qreal horizon = 382;

    // Sky.
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(30, 92, 168));
    sky.setColorAt(0.45, QColor(76, 148, 214));
    sky.setColorAt(0.85, QColor(170, 212, 240));
    sky.setColorAt(1.0, QColor(222, 239, 250));
    p.fillRect(QRectF(0, 0, w, horizon), sky);

    // Soft sunlight from the upper right, behind the clouds.
    QRadialGradient sun(QPointF(610, 120), 260);
    sun.setColorAt(0.0, QColor(255, 250, 228, 150));
    sun.setColorAt(0.25, QColor(255, 246, 220, 60));
    sun.setColorAt(1.0, QColor(255, 246, 220, 0));
    p.fillRect(QRectF(0, 0, w, horizon), sun);

    // The fourth, small and faint cloud at y 232 sits low in the sky, nearer the horizon.
    drawCloud(p, QPointF(120, 132), 1.05, 0.92);
    drawCloud(p, QPointF(395, 108), 0.8, 0.85);
    drawCloud(p, QPointF(690, 138), 1.15, 0.95);
    drawCloud(p, QPointF(398, 232), 0.42, 0.7);

    // Distant islands on the horizon.
    drawIsland(p, -20, 190, horizon, 26, QColor(120, 160, 196));
    drawIsland(p, 610, 830, horizon, 20, QColor(132, 170, 204));

    // Sea.
    QLinearGradient sea(0, horizon, 0, h);
    sea.setColorAt(0.0, QColor(96, 170, 214));
    sea.setColorAt(0.2, QColor(58, 138, 196));
    sea.setColorAt(1.0, QColor(18, 78, 138));
    p.fillRect(QRectF(0, horizon, w, h - horizon), sea);

    // Haze line on the horizon.
    QLinearGradient haze(0, horizon - 3, 0, horizon + 5);
    haze.setColorAt(0.0, QColor(255, 255, 255, 0));
    haze.setColorAt(0.5, QColor(255, 255, 255, 120));
    haze.setColorAt(1.0, QColor(255, 255, 255, 0));
    // An 8 px strip centred just below the horizon, opaque only in its middle, which softens the
    // hard join of sky and sea.
    p.fillRect(QRectF(0, horizon - 3, w, 8), haze);

    // Long, low swells: light bands that keep the lower area calm for the overlays.
    p.setPen(Qt::NoPen);
    // Each band has a sine top edge and a second sine edge 12 + 3i px lower, phase-shifted by 30.
    // Its thickness therefore varies along its length. Rows are 42 px apart, starting 40 px below
    // the horizon.
    for (int i = 0; i < 5; ++i) {
        const qreal y = horizon + 40 + i * 42;
        const qreal amp = 3 + i * 1.6;
        const qreal len = 180 + i * 40;
        QPainterPath band;
        band.moveTo(0, y);
        // Steps of 4 px up to w + 1, so for w 800 the last point is exactly x 800. The return loop
        // walks back to x 0 for the lower edge.
        for (qreal x = 0; x <= w + 1; x += 4) {
            band.lineTo(x, y + amp * qSin((x + i * 70) / len * 2 * M_PI));
        }
        band.lineTo(w, y + 12 + i * 3);
        for (qreal x = w; x >= -1; x -= 4) {
            band.lineTo(x, y + 12 + i * 3 + amp * qSin((x + i * 70 + 30) / len * 2 * M_PI));
        }
        band.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawPath(band);
    }

    // Small wave crests, finer and denser towards the horizon.
    QRandomGenerator rng(161);
    const int rows = 26;
    for (int row = 0; row < rows; ++row) {
        const qreal t = qreal(row) / (rows - 1);
        // t runs from 0 to 1 over 26 rows. The power 1.7 packs rows near the horizon. For h 600
        // the first row lies at y 387 with crests 6 long, 0.7 high and alpha 72; the last row lies
        // at y 597 with crests 40 long, 3.3 high and alpha 22.
        const qreal y = horizon + 5 + qPow(t, 1.7) * (h - horizon - 8);
        const qreal len = 6 + 34 * t;
        const qreal amp = 0.7 + 2.6 * t;
        const int alpha = int(72 - 50 * t);
        p.setPen(QPen(QColor(255, 255, 255, alpha), 0.8 + 0.8 * t, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The integer overload gives a start between 0 and −39 px, so the rows do not all begin at
        // the left edge.
        qreal x = -rng.bounded(40);
        while (x < w) {
            QPainterPath crest;
            const qreal yy = y + rng.bounded(5.0) - 2.5;
            crest.moveTo(x, yy);
            crest.quadTo(x + len / 2, yy - amp, x + len, yy);
            p.drawPath(crest);
            // The gap factor lies between 1.8 + 2.5t and 4.8 + 2.5t, so crests thin out towards
            // the viewer as well as growing.
            x += len * (1.8 + 2.5 * t + rng.bounded(3.0));
        }
    }

    // Sunlight reflected on the water below the sun: a flat, soft glow with a few sparkles.
    p.save();
    p.translate(610, horizon + 14);
    // Squashing the y axis by 0.16 turns the 150 px circle into an ellipse 150 wide and 24 tall,
    // lying flat on the water just below the horizon.
    p.scale(1.0, 0.16);
    QRadialGradient shine(QPointF(0, 0), 150);
    shine.setColorAt(0.0, QColor(255, 250, 230, 90));
    shine.setColorAt(1.0, QColor(255, 250, 230, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(QPointF(0, 0), 150, 150);
    p.restore();
    for (int i = 0; i < 14; ++i) {
        const qreal y = horizon + 5 + rng.bounded(22.0);
        // The sparkle spread widens with distance below the horizon. At 5 px below it the
        // half-width is 42.5 px; at 27 px it is 97.5 px.
        const qreal x = 610 + (rng.bounded(2.0) - 1.0) * (30 + (y - horizon) * 2.5);
        const qreal len = 3 + rng.bounded(5.0);
        p.setPen(
            QPen(QColor(255, 252, 236, 80 + rng.bounded(80)), 1.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }

    // The boat is drawn after all the water texture, so crests and glints never cross the hull or
    // sails.
    drawSailboat(p, QPointF(400, 404), 0.82);

    drawGull(p, QPointF(548, 88), 1.0);
    drawGull(p, QPointF(572, 100), 0.8);
    drawGull(p, QPointF(262, 158), 0.9);

    // Welcome banner.
    QLinearGradient banner(0, 0, 0, 82);
    banner.setColorAt(0.0, QColor(8, 30, 66, 170));
    banner.setColorAt(1.0, QColor(8, 30, 66, 60));
    p.fillRect(QRectF(0, 0, w, 82), banner);
    QLinearGradient bannerRule(0, 0, w, 0);
    bannerRule.setColorAt(0.0, QColor(255, 255, 255, 0));
    bannerRule.setColorAt(0.5, QColor(255, 255, 255, 170));
    bannerRule.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 81, w, 1), bannerRule);

    const QColor shadow(0, 16, 40, 140);
    // The "about" button sits at the top right, so the captions stay in the band left of it.
    const QRectF titleBox(60, 8, 660, 44);
    drawShadowedText(p, titleBox, makeFont(kSans, 32, QFont::Bold), QColor(255, 255, 255), shadow,
                     QStringLiteral("欢迎使用奥凡考试系统"), Qt::AlignCenter, 1.5);
    QFont english = makeFont(kSans, 15);
    english.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    drawShadowedText(p, QRectF(60, 52, 660, 22), english, QColor(214, 232, 252), shadow,
                     QStringLiteral("Welcome to Kelvo Examination System"));

    // Each column takes its left and right edges and the x where the edit boxes start. The two
    // columns mirror each other about x 400.
    drawLoginColumn(p, 80, 340, 150, QStringLiteral("考试管理员登录"));
    drawLoginColumn(p, 460, 720, 530, QStringLiteral("系统管理员登录"));
}

// ---------------------------------------------------------------------------------------------
// Button faces (159, 154, 155, 234)

void drawButtonFace(QPainter& p, QSize size, const QColor& top, const QColor& bottom,
                    const QString& text, int pixelSize) {
    // Inset by half a pixel, so the 1 px outline falls on pixel centres and stays sharp.
    const QRectF rect(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    // Height 30 gives 30/4 + 1 = 8.5, capped to 8. Every button in pictures() is at least 30 tall,
    // so all of them get radius 8.
    const qreal radius = qMin(8.0, size.height() / 4.0 + 1);

    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    p.setPen(QPen(bottom.darker(130), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(rect, radius, radius);

    // Gloss over the upper half.
    QPainterPath gloss;
    const QRectF inner = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    gloss.addRoundedRect(inner, radius - 1, radius - 1);
    QPainterPath upper;
    // Intersecting the inner rounded shape with the top half of the image keeps the rounded upper
    // corners and cuts the gloss off flat at mid-height.
    upper.addRect(QRectF(0, 0, size.width(), size.height() * 0.5));
    gloss = gloss.intersected(upper);
    QLinearGradient glossFill(0, 0, 0, size.height() * 0.5);
    glossFill.setColorAt(0.0, QColor(255, 255, 255, 80));
    glossFill.setColorAt(1.0, QColor(255, 255, 255, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(glossFill);
    p.drawPath(gloss);

    // Inner rim light.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    // The text shadow is a darker, semi-transparent form of the bottom colour, so it matches each
    // button's hue.
    drawShadowedText(p, rect, makeFont(kSans, pixelSize, QFont::Bold), QColor(255, 255, 255),
                     withAlpha(bottom.darker(170), 150), text);
}

// ---------------------------------------------------------------------------------------------
// Round badge (162)

void drawArcText(QPainter& p, QPointF center, qreal radius, qreal spanDegrees, const QFont& font,
                 const QColor& color, const QString& text) {
    p.save();
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF metrics(font);
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        // Characters are spread evenly across the span, centred on the top. With five characters
        // and 104° the angles are −52, −26, 0, 26 and 52. A single character sits at 0, which also
        // avoids dividing by zero.
        const qreal angle = n > 1 ? -spanDegrees / 2 + spanDegrees * i / (n - 1) : 0.0;
        p.save();
        p.translate(center);
        p.rotate(angle);
        const QString ch = text.mid(i, 1);
        const qreal cw = metrics.horizontalAdvance(ch);
        // Each glyph is centred on its own advance width. The baseline at −radius + ascent/2
        // places the glyph's middle roughly on the circle of that radius above the centre.
        p.drawText(QPointF(-cw / 2, -radius + metrics.ascent() / 2), ch);
        p.restore();
    }
    p.restore();
}

void drawBadge(QPainter& p, QSize size) {
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // For the 100×100 badge r is 49, which leaves a pixel so the outline is not clipped.
    const qreal r = qMin(size.width(), size.height()) / 2.0 - 1.0;

    // The gradient centre is moved up-left by (0.35r, 0.45r) and its radius is 1.6r, so the light
    // falls on the upper left and the lower right turns dark red-orange.
    QRadialGradient body(c - QPointF(r * 0.35, r * 0.45), r * 1.6);
    body.setColorAt(0.0, QColor(255, 196, 92));
    body.setColorAt(0.55, QColor(247, 128, 40));
    body.setColorAt(1.0, QColor(214, 72, 26));
    p.setPen(QPen(QColor(176, 58, 20), 1.0));
    p.setBrush(body);
    p.drawEllipse(c, r, r);

    p.setPen(QPen(QColor(255, 255, 255, 235), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 3, r - 3);

    // The arc radius r − 11 (38 for the badge) keeps the lettering inside the white ring drawn at
    // r − 3.
    drawArcText(p, c, r - 11, 104, makeFont(kSans, 12, QFont::Bold), QColor(255, 255, 255),
                QStringLiteral("考试更轻松"));

    // Stylised computer screen with a tick on it.
    const QRectF screen(c.x() - 16, c.y() - 16, 32, 21);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 40, 10, 70));
    // A darker copy 1.2 px lower acts as the screen's drop shadow. It is painted first, so the
    // white frame covers all but its bottom edge.
    p.drawRoundedRect(screen.translated(0, 1.2), 3, 3);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(screen, 3, 3);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0.0, QColor(90, 180, 246));
    glass.setColorAt(1.0, QColor(30, 110, 200));
    const QRectF glassRect = screen.adjusted(2.2, 2.2, -2.2, -2.2);
    p.setBrush(glass);
    p.drawRoundedRect(glassRect, 1.5, 1.5);
    QPainterPath tick;
    tick.moveTo(c.x() - 6, c.y() - 6);
    tick.lineTo(c.x() - 1.5, c.y() - 2);
    tick.lineTo(c.x() + 7, c.y() - 11);
    p.setPen(QPen(QColor(255, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    // Stand.
    QPainterPath stand;
    stand.moveTo(c.x() - 3, screen.bottom());
    stand.lineTo(c.x() + 3, screen.bottom());
    stand.lineTo(c.x() + 4.5, screen.bottom() + 4.5);
    stand.lineTo(c.x() - 4.5, screen.bottom() + 4.5);
    stand.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(stand);
    p.drawRoundedRect(QRectF(c.x() - 9, screen.bottom() + 4, 18, 2.4), 1.2, 1.2);

    drawShadowedText(p, QRectF(c.x() - 30, c.y() + 12, 60, 22), makeFont(kSans, 18, QFont::Bold),
                     QColor(255, 255, 255), QColor(150, 40, 10, 150), QStringLiteral("奥凡"));
}

// ---------------------------------------------------------------------------------------------
// Watermark (185)

void drawWatermark(QPainter& p, QSize size) {
    // Drawn opaque into a layer first, then laid down once with reduced opacity, so that the
    // overlapping strokes and fills do not stack into darker seams.
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        setupPainter(lp);
        // The origin moves to the image centre, 6 px up. The rotation by −8° and the horizontal
        // shear of −0.2 then slant everything drawn below like handwriting.
        lp.translate(size.width() / 2.0, size.height() / 2.0 - 6);
        lp.rotate(-8);
        lp.shear(-0.2, 0);

        // The two characters are placed by hand: the brush font's advance leaves them too far
        // apart, and a slight drop on the second one reads more like handwriting.
        const QFont brush = makeFont(kBrush, 168);
        QPainterPath name = centredTextPath(brush, QStringLiteral("奥"), QPointF(-72, -6));
        name.addPath(centredTextPath(brush, QStringLiteral("凡"), QPointF(78, 4)));

        // A tapered brush sweep under the name.
        QPainterPath sweep;
        sweep.moveTo(-150, 92);
        sweep.cubicTo(-60, 78, 60, 70, 158, 76);
        sweep.cubicTo(166, 77, 166, 81, 158, 81);
        sweep.cubicTo(60, 80, -40, 88, -146, 96);
        sweep.cubicTo(-152, 96.5, -154, 93, -150, 92);
        sweep.closeSubpath();

        // The gradient spans the name and the sweep together, so the colour runs continuously from
        // the upper-left glyph to the end of the sweep.
        const QRectF box = name.boundingRect().united(sweep.boundingRect());
        QLinearGradient ink(box.topLeft(), box.bottomRight());
        ink.setColorAt(0.0, QColor(255, 128, 182));
        ink.setColorAt(1.0, QColor(234, 60, 136));
        // A stroke of the same ink thickens the thin brush font into a bolder stroke.
        lp.setPen(QPen(QBrush(ink), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        lp.setBrush(ink);
        lp.drawPath(name);
        lp.setPen(Qt::NoPen);
        lp.drawPath(sweep);

        QFont latin = makeFont(kBrush, 24);
        latin.setItalic(true);
        latin.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        lp.setPen(QPen(QColor(234, 60, 136), 0.7));
        lp.setBrush(QColor(234, 60, 136));
        lp.drawPath(centredTextPath(latin, QStringLiteral("Kelvo"), QPointF(112, 104)));
    }
    // The whole layer is laid down at half opacity in one step. Where the stroked outline and the
    // fill overlap inside the layer they are both opaque, so the overlap does not come out darker.
    p.setOpacity(0.5);
    p.drawImage(0, 0, layer);
    p.setOpacity(1.0);
}

// ---------------------------------------------------------------------------------------------
// Answer marks (182, 167, 168)

void drawAnsweredBar(QPainter& p, QSize size) {
    // Insets of 2.5 and 4 px on a 30×15 image give a 25×7 bar. The radius of half its height (3.5)
    // makes both ends fully round.
    const QRectF bar(2.5, 4.0, size.width() - 5.0, size.height() - 8.0);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0.0, QColor(118, 214, 114));
    fill.setColorAt(1.0, QColor(46, 160, 62));
    p.setPen(QPen(QColor(34, 128, 48), 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.8, Qt::SolidLine, Qt::RoundCap));
    // A thin highlight 1.6 px below the top edge, stopping 3.5 px short of each end so it stays
    // within the rounded caps.
    p.drawLine(QPointF(bar.left() + 3.5, bar.top() + 1.6),
               QPointF(bar.right() - 3.5, bar.top() + 1.6));
}

void drawTick(QPainter& p, QSize size) {
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    QPainterPath tick;
    // The tick is placed on the image centre, (15, 7.5) for the 30×15 mark. The short stroke goes
    // down-right and the long stroke rises to the upper right.
    tick.moveTo(c.x() - 5.5, c.y() + 0.2);
    tick.lineTo(c.x() - 1.5, c.y() + 4.2);
    tick.lineTo(c.x() + 6.0, c.y() - 4.6);
    p.setPen(QPen(QColor(34, 150, 56), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void drawCross(QPainter& p, QSize size) {
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // The arms reach 4.3 px from the centre. With the 2.6 px round caps the cross is about 11.2 px
    // across, which fits the 15 px height.
    const qreal d = 4.3;
    p.setPen(QPen(QColor(214, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
}

// ---------------------------------------------------------------------------------------------
// Score sheet (232)

void drawCornerOrnament(QPainter& p, QPointF corner, qreal sx, qreal sy, const QColor& color) {
    p.save();
    p.translate(corner);
    // Negative scale factors mirror the ornament. (−1, 1) at the top-right corner flips it so the
    // curl bends inwards there too.
    p.scale(sx, sy);
    p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath curl;
    curl.moveTo(0, 30);
    curl.lineTo(0, 8);
    curl.quadTo(0, 0, 8, 0);
    curl.lineTo(30, 0);
    p.drawPath(curl);
    QPainterPath leaf;
    leaf.moveTo(6, 6);
    leaf.cubicTo(14, 6, 18, 10, 18, 18);
    leaf.cubicTo(10, 18, 6, 14, 6, 6);
    p.setBrush(withAlpha(color, 70));
    p.drawPath(leaf);
    p.restore();
}

void drawDiamondRule(QPainter& p, qreal cx, qreal y, qreal halfWidth, const QColor& color) {
    // Each half fades from transparent at its outer end to full colour 10 px from the centre. That
    // leaves a 5.5 px gap on each side of the 4.5 px diamond.
    QLinearGradient left(cx - halfWidth, 0, cx - 10, 0);
    left.setColorAt(0.0, withAlpha(color, 0));
    left.setColorAt(1.0, color);
    QLinearGradient right(cx + 10, 0, cx + halfWidth, 0);
    right.setColorAt(0.0, color);
    right.setColorAt(1.0, withAlpha(color, 0));
    p.setPen(QPen(QBrush(left), 1.2));
    p.drawLine(QPointF(cx - halfWidth, y), QPointF(cx - 10, y));
    p.setPen(QPen(QBrush(right), 1.2));
    p.drawLine(QPointF(cx + 10, y), QPointF(cx + halfWidth, y));
    QPainterPath diamond;
    diamond.moveTo(cx, y - 4.5);
    diamond.lineTo(cx + 4.5, y);
    diamond.lineTo(cx, y + 4.5);
    diamond.lineTo(cx - 4.5, y);
    diamond.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(diamond);
}

void drawScoreSheet(QPainter& p, QSize size) {
    const qreal w = size.width();
    const qreal h = size.height();

    p.fillRect(QRectF(0, 0, w, h), QColor(252, 249, 242));
    // Slightly darker towards the edges, like a sheet under a desk lamp.
    QRadialGradient vignette(QPointF(w / 2, h * 0.42), h * 0.75);
    vignette.setColorAt(0.0, QColor(255, 255, 255, 50));
    vignette.setColorAt(0.7, QColor(255, 255, 255, 0));
    vignette.setColorAt(1.0, QColor(196, 178, 140, 40));
    p.fillRect(QRectF(0, 0, w, h), vignette);

    // Faint paper fibres.
    QRandomGenerator rng(232);
    for (int i = 0; i < 900; ++i) {
        const QPointF a(rng.bounded(w), rng.bounded(h));
        const qreal angle = rng.bounded(2 * M_PI);
        const qreal len = 2 + rng.bounded(7.0);
        const int alpha = 8 + rng.bounded(14);
        p.setPen(QPen(QColor(150, 128, 90, alpha), 0.6));
        p.drawLine(a, a + QPointF(qCos(angle) * len, qSin(angle) * len));
    }

    const QColor frame(176, 146, 96);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(frame, 1.6));
    // Two frames, 20 and 26 px in from the edges; the inner one is thinner and semi-transparent.
    p.drawRect(QRectF(20, 20, w - 40, h - 40));
    p.setPen(QPen(withAlpha(frame, 150), 0.8));
    p.drawRect(QRectF(26, 26, w - 52, h - 52));
    drawCornerOrnament(p, QPointF(32, 32), 1, 1, frame);
    drawCornerOrnament(p, QPointF(w - 32, 32), -1, 1, frame);
    // No ornaments at the foot: a full table reaches down to y 882.

    // The product name as a faint diagonal watermark behind the table.
    p.save();
    // The rotated text is centred slightly below the middle. Its boxes are 2w wide, so after the
    // −32° rotation the long string is not clipped by its own rectangle.
    p.translate(w / 2, h * 0.56);
    p.rotate(-32);
    QFont mark = makeFont(kSans, 54, QFont::Bold);
    mark.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    drawText(p, QRectF(-w, -40, 2 * w, 80), mark, QColor(190, 54, 54, 16),
             QStringLiteral("奥凡考试系统"));
    drawText(p, QRectF(-w, 40, 2 * w, 50), makeFont(kSans, 30, QFont::Bold),
             QColor(190, 54, 54, 14), QStringLiteral("KELVO"));
    p.restore();

    // Emblem beside the title: a laurel ring around a star.
    const QColor red(190, 40, 40);
    const QPointF emblem(112, 70);
    p.setPen(QPen(red, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(emblem, 20, 20);
    // Ten leaf angles per side run from 0.65π to 1.28π (117° to 230.4°). Each x is mirrored by
    // side, and the y is shifted down by 8. This gives two arcs of leaves curving up around the
    // lower part of the ring.
    for (int i = 0; i < 10; ++i) {
        const qreal a = M_PI * (0.65 + 0.07 * i);
        for (int side : {-1, 1}) {
            const QPointF leaf(emblem.x() + side * qCos(a) * 26, emblem.y() - qSin(a) * 26 + 8);
            p.setBrush(withAlpha(red, 150));
            p.setPen(Qt::NoPen);
            p.drawEllipse(leaf, 3.2, 1.8);
        }
    }
    QPainterPath star;
    // Ten points alternate between radius 11 and 4.5, starting straight up at −π/2 and stepping
    // 36°, which makes a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const qreal rr = (i % 2 == 0) ? 11.0 : 4.5;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt = emblem + QPointF(qCos(a) * rr, qSin(a) * rr);
        if (i == 0) {
            star.moveTo(pt);
        } else {
            star.lineTo(pt);
        }
    }
    star.closeSubpath();
    p.setBrush(red);
    p.drawPath(star);

    // The red title; the sheet's own lines start at y 102, so the rule stays above.
    QFont title = makeFont(kSans, 34, QFont::Bold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    // The title box spans y 44 to 92, and the diamond rule at y 98 sits between it and the content
    // starting at y 102.
    drawText(p, QRectF(0, 44, w, 48), title, red, QStringLiteral("考试成绩统计"));
    drawDiamondRule(p, w / 2, 98, 190, QColor(190, 54, 54));
}

// ---------------------------------------------------------------------------------------------
// Seal impression (233)

void drawStamp(QPainter& p, QSize size) {
    // As in drawWatermark, the stamp is built in its own transparent layer. The speck removal
    // below then only erases stamp ink, never the target image.
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        setupPainter(lp);
        const QColor red(206, 30, 38);
        const QPointF c(size.width() / 2.0, size.height() / 2.0);
        // Translating to the centre, rotating and translating back turns the whole impression −4°
        // about the image centre rather than about its corner.
        lp.translate(c);
        lp.rotate(-4);
        lp.translate(-c);

        // A 4 px margin keeps the 3.4 px outer ring inside the 130×78 image; the thin inner ring
        // lies 5 px further in.
        const QRectF outer(4, 4, size.width() - 8, size.height() - 8);
        lp.setBrush(Qt::NoBrush);
        lp.setPen(QPen(red, 3.4));
        lp.drawEllipse(outer);
        lp.setPen(QPen(red, 1.0));
        lp.drawEllipse(outer.adjusted(5, 5, -5, -5));

        // Official seals are cut in Ming-style characters; the light face is thickened with a
        // stroke of the same ink. The name sits high and the product word low, leaving the
        // band below the centre free: the score sheet writes the day's date there.
        QFont name = makeFont(kMing, 17);
        name.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        lp.setPen(QPen(red, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        lp.setBrush(red);
        lp.drawPath(centredTextPath(name, QStringLiteral("奥凡考试"), c + QPointF(0, -13)));
        lp.setPen(Qt::NoPen);

        QFont latin = makeFont(kSans, 8, QFont::Bold);
        latin.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
        lp.drawPath(centredTextPath(latin, QStringLiteral("KELVO"), c + QPointF(0, 27)));

        // Two short rules frame the date band.
        lp.setPen(QPen(red, 0.9));
        lp.drawLine(QPointF(c.x() - 40, c.y() + 1), QPointF(c.x() + 40, c.y() + 1));
        lp.drawLine(QPointF(c.x() - 40, c.y() + 20), QPointF(c.x() + 40, c.y() + 20));

        // Uneven ink: knock small specks out of the impression.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QRandomGenerator rng(233);
        for (int i = 0; i < 260; ++i) {
            const QPointF pt(rng.bounded(qreal(size.width())), rng.bounded(qreal(size.height())));
            const qreal rr = 0.3 + rng.bounded(1.1);
            // Speck alpha runs from 90 to 239, so a speck removes from about a third to nearly all
            // of the ink beneath it. Radii run from 0.3 to 1.4 px.
            lp.setBrush(QColor(0, 0, 0, 90 + rng.bounded(150)));
            lp.drawEllipse(pt, rr, rr);
        }
    }
    // The layer is laid down at 90 % opacity, with the specks already cut out of it.
    p.setOpacity(0.9);
    p.drawImage(0, 0, layer);
    p.setOpacity(1.0);
}

// ---------------------------------------------------------------------------------------------
// Tool-bar icons (209, 227, 228)

void drawBackArrowIcon(QPainter& p, QPointF origin) {
    p.save();
    p.translate(origin);
    QPainterPath arrow;
    // The coordinates fit a 16×16 cell. The arrow point is at x 1.2, the shaft ends in a rounded
    // right end at x 14.8, and the barbs reach from y 2.2 to 13.8.
    arrow.moveTo(1.2, 8);
    arrow.lineTo(7.5, 2.2);
    arrow.lineTo(7.5, 5.4);
    arrow.lineTo(13.2, 5.4);
    arrow.quadTo(14.8, 5.4, 14.8, 7.0);
    arrow.lineTo(14.8, 9.0);
    arrow.quadTo(14.8, 10.6, 13.2, 10.6);
    arrow.lineTo(7.5, 10.6);
    arrow.lineTo(7.5, 13.8);
    arrow.closeSubpath();
    QLinearGradient fill(0, 2, 0, 14);
    fill.setColorAt(0.0, QColor(112, 196, 92));
    fill.setColorAt(1.0, QColor(40, 138, 52));
    p.setPen(QPen(QColor(30, 106, 40), 0.9, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(arrow);
    p.restore();
}

void drawFloppyIcon(QPainter& p, QPointF origin) {
    p.save();
    p.translate(origin);
    // Body with a clipped top-right corner.
    QPainterPath body;
    // Half-pixel coordinates put the 1 px outline on pixel centres. The diagonal from (12, 1.5) to
    // (14.5, 4) is the clipped corner.
    body.moveTo(1.5, 2.5);
    body.quadTo(1.5, 1.5, 2.5, 1.5);
    body.lineTo(12.0, 1.5);
    body.lineTo(14.5, 4.0);
    body.lineTo(14.5, 13.5);
    body.quadTo(14.5, 14.5, 13.5, 14.5);
    body.lineTo(2.5, 14.5);
    body.quadTo(1.5, 14.5, 1.5, 13.5);
    body.closeSubpath();
    QLinearGradient fill(0, 1, 0, 15);
    fill.setColorAt(0.0, QColor(86, 140, 214));
    fill.setColorAt(1.0, QColor(36, 86, 164));
    p.setPen(QPen(QColor(24, 60, 120), 1.0));
    p.setBrush(fill);
    p.drawPath(body);
    // Metal shutter with its slot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(222, 228, 236));
    p.drawRect(QRectF(4.0, 2.0, 7.5, 4.5));
    p.setBrush(QColor(36, 86, 164));
    // The slot is drawn over the light shutter in the body's own dark blue, so it reads as a hole.
    p.drawRect(QRectF(8.5, 2.8, 1.8, 3.0));
    // Label.
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(3.5, 8.5, 9.0, 5.5), 0.8, 0.8);
    p.setPen(QPen(QColor(150, 170, 200), 0.7));
    p.drawLine(QPointF(5.0, 10.3), QPointF(11.0, 10.3));
    p.drawLine(QPointF(5.0, 12.3), QPointF(11.0, 12.3));
    p.restore();
}

// ---------------------------------------------------------------------------------------------

struct Picture {
    // The number becomes the output file name, for example 161 gives 161.png. Two entries with the
    // same number would write the same file, and the later one would overwrite the earlier.
    int number;
    int width;
    int height;
    // A plain function pointer. The table fills it with named functions or captureless lambdas,
    // which convert to it; a lambda that captured anything would not compile here.
    void (*draw)(QPainter&, QSize);
};

const std::vector<Picture>& pictures() {
    // A function-local static, built on the first call and shared by every later call. The order
    // of the entries is only the order in which the files are written.
    static const std::vector<Picture> all = {
        {161, 800, 600, drawLoginBackground},
        {159, 180, 30,
         [](QPainter& p, QSize s) {
             drawButtonFace(p, s, QColor(156, 118, 226), QColor(96, 56, 176),
                            QStringLiteral("登 录"), 16);
         }},
        {154, 120, 40,
         [](QPainter& p, QSize s) {
             drawButtonFace(p, s, QColor(244, 104, 96), QColor(196, 36, 40),
                            QStringLiteral("我要考试"), 18);
         }},
        {155, 100, 50,
         [](QPainter& p, QSize s) {
             drawButtonFace(p, s, QColor(255, 184, 72), QColor(236, 110, 10),
                            QStringLiteral("退 出"), 20);
         }},
        {234, 56, 30,
         [](QPainter& p, QSize s) {
             drawButtonFace(p, s, QColor(86, 166, 240), QColor(26, 104, 196),
                            QStringLiteral("关于"), 14);
         }},
        {162, 100, 100, drawBadge},
        {185, 400, 266, drawWatermark},
        {182, 30, 15, drawAnsweredBar},
        {167, 30, 15, drawTick},
        {168, 30, 15, drawCross},
        {232, 656, 928, drawScoreSheet},
        {233, 130, 78, drawStamp},
        {209, 32, 16,
         [](QPainter& p, QSize) {
             // The 32×16 strip holds both icons side by side: the floppy in the left 16 px cell
             // and the arrow in the right one.
             drawFloppyIcon(p, QPointF(0, 0));
             drawBackArrowIcon(p, QPointF(16, 0));
         }},
        {227, 16, 16, [](QPainter& p, QSize) { drawBackArrowIcon(p, QPointF(0, 0)); }},
        {228, 16, 16, [](QPainter& p, QSize) { drawFloppyIcon(p, QPointF(0, 0)); }},
    };
    return all;
}

bool checkFonts() {
    const QStringList families = QFontDatabase::families();
    bool ok = true;
    // Every family is checked before returning, so a single run reports all missing fonts, not
    // just the first. The match is exact and case-sensitive.
    for (const QString& wanted : {kSans, kBrush, kMing}) {
        if (!families.contains(wanted)) {
            std::fprintf(stderr, "kelvo-picturegen: font family \"%s\" not found\n",
                         qPrintable(wanted));
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    // No display is needed: everything is painted into images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Exactly one argument, the output directory, is accepted. Anything else exits with code 2,
    // and font or file failures exit with 1.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kelvo-picturegen OUTDIR\n");
        return 2;
    }
    // Fallback fonts would render tofu or the wrong style; refuse rather than ship that.
    if (!checkFonts()) {
        std::fprintf(stderr,
                     "kelvo-picturegen: install fonts-wqy-microhei, fonts-arphic-ukai and "
                     "fonts-arphic-uming\n");
        return 1;
    }

    const QDir outDir(args.at(1));
    // An existing directory is used as is. Otherwise mkpath creates it along with any missing
    // parents; a relative path is taken from the current directory.
    if (!outDir.exists() && !QDir().mkpath(outDir.path())) {
        std::fprintf(stderr, "kelvo-picturegen: cannot create %s\n", qPrintable(outDir.path()));
        return 1;
    }

    int failures = 0;
    for (const Picture& picture : pictures()) {
        const QSize size(picture.width, picture.height);
        // Every picture starts from a fully transparent canvas of its own size, so any area a draw
        // function leaves untouched stays transparent in the PNG.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives only inside this block and is destroyed before saving, so all
            // painting has ended when the image is converted and written.
            QPainter p(&image);
            setupPainter(p);
            picture.draw(p, size);
        }
        const QString path = outDir.filePath(QString::number(picture.number) + ".png");
        // The image is converted from premultiplied to straight alpha before saving. A failed
        // write is counted and the loop moves on, so the other pictures are still written.
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "kelvo-picturegen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // Exits with 1 if at least one file could not be written, even though the rest were saved.
    return failures == 0 ? 0 : 1;
}
