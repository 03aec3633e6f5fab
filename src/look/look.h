#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QDialog;
class QPainter;
class QTableView;
class QTableWidget;
class QWidget;

// ---- The program's colours ----

// The accent (selection, focus, the one step that matters on a screen).
inline const QColor kAccentColour(37, 99, 175);
inline const QColor kAccentDarkColour(29, 79, 140);
// The thin border of fields and panels.
inline const QColor kFieldBorderColour(155, 179, 209);
// Right and wrong in the answer review.
inline const QColor kRightColour(29, 122, 58);
inline const QColor kWrongColour(192, 57, 43);

// ---- Pictures (compiled in, found by number) ----

enum PictureNumber {
    kLoginBackground = 161,
    kLoginButtonFace = 159,
    kTakeExamButtonFace = 154,
    kExitButtonFace = 155,
    kAboutButtonFace = 234,
    kBadgePicture = 162,
    kWatermarkPicture = 185,
    kAnsweredBarPicture = 182,
    kRightMarkPicture = 167,
    kWrongMarkPicture = 168,
    kScoreSheetPage = 232,
    kScoreSheetStamp = 233,
    kToolbarStrip = 209,
    kBackArrowPicture = 227,
    kFloppyPicture = 228,
};

// Loads picture `number` of the given type ("PNG" or "BITMAP"; both are kept as
// PNG). False, with the image left empty, when there is no such picture.
bool LoadPngResource(int number, const QString& type, QImage* image);
// Draws a picture at its natural size, or scaled into a rectangle; a missing
// picture draws nothing.
void PaintPicture(QPainter& painter, int number, QPoint at);
void PaintPicture(QPainter& painter, int number, const QRect& target);
// Makes a button a flat picture button showing face `number` at its own size
// (the face carries its own words).
void SetPictureFace(QAbstractButton* button, int number);

// ---- Small shared behaviour ----

// Gives the button of a screen's main step the accent colour.
void SetAccentButton(QAbstractButton* button);

// Makes Enter and Escape do nothing on a main screen.
void InstallEnterEscapeFilter(QDialog* screen);
// Lets a control of such a screen act on Enter itself (a control that never
// closes the screen, such as a question number).
void LetControlTakeEnter(QWidget* control);

// The one list look: report view, full-row selection, grid lines, centred
// columns, rows of one height. checkColumn >= 0 makes that column hold a
// check box per row.
void ApplyListLook(QTableView* list, int checkColumn = -1);
// Gives a list its column headers and their widths in pixels, then the list
// look with the check boxes in checkColumn.
void SetListColumns(QTableWidget* list, const QStringList& headers, const std::vector<int>& widths,
                    int checkColumn = -1);
// Adds a row of texts; a check box goes into checkColumn (by default the look's
// check column), unchecked.
int AppendListRow(QTableWidget* list, const QStringList& cells, int checkColumn = -1);
// What a list shows, through its model (an item list or a view over a model
// alike).
int ListRowCount(const QAbstractItemView* list);
QString ListCellText(const QAbstractItemView* list, int row, int column);
bool IsRowChecked(const QAbstractItemView* list, int row, int checkColumn = 0);
void SetRowChecked(QAbstractItemView* list, int row, bool checked, int checkColumn = 0);

// Self-closing notice (CMyMsgDlg through the message seam).
void ShowTimedMessage(const QString& text, const QString& caption, int seconds);

// The About message of the login screen.
void ShowAboutMessage();

// The application font and palette shared by every screen.
void ApplyApplicationLook();

// Loads Qt's own Chinese translations (standard dialogs, edit menus, the
// calendar) and makes Chinese the default locale. False when the
// translations are not installed; Qt's texts then stay English.
bool InstallChineseTranslations();
