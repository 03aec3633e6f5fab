#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "scores/score_query.h"

class QPainter;

// The score sheet: the handed-over results drawn as a printable page.

// The page at its design size; everything is placed in these pixels.
inline constexpr QSize kSheetSize(656, 928);
inline constexpr int kSheetCellHeight = 34;
inline constexpr int kSheetTableTop = 168;
inline constexpr int kOrganisationRight = 556;
inline const QString kOrganisationLabel = QStringLiteral("奥凡管理有限公司");
inline const QColor kSheetTextColour(160, 82, 45);
inline const QColor kSheetBorderColour(0, 0, 255);

// The two pictures of the page: background and stamp.
struct SheetPictures {
    QImage page;
    QImage stamp;
};

// The entries of a ";"-terminated list, in order.
QStringList SheetEntries(const QString& list);

// A name, department or job of 15 GBK bytes or more goes on two lines of at
// most 14 bytes each, never through a character; shorter ones stay on one.
QStringList SplitCellText(const QString& text);

// The top of the organisation label for n rows.
int OrganisationLabelTop(int rowCount);

// The font of the sheet (宋体 11.5 points at the page's 96 dots per inch).
QFont SheetFont();

// Draws the whole page with its top-left at the painter's origin.
void PaintScoreSheet(QPainter& painter, const ScoreSheetData& data, const SheetPictures& pictures,
                     const QDate& today);

// The page as a picture, sharp at the given device pixel ratio.
QImage SheetImage(const ScoreSheetData& data, const SheetPictures& pictures, const QDate& today,
                  qreal devicePixelRatio = 1.0);

// ---- Saving ----

enum class SheetFormat { Bmp, Png, Pdf };

// The file a chosen name is written to: ".png" and ".pdf" names as chosen,
// any other name ends in ".bmp", appended only when it is not there already
// (any letter case).
QString SheetTargetPath(const QString& chosen);
SheetFormat SheetFormatOf(const QString& target);

// Writes the full page at its design size, whatever is on the screen. False
// when the file cannot be written.
bool SaveSheet(const QString& target, const ScoreSheetData& data, const SheetPictures& pictures,
               const QDate& today);
