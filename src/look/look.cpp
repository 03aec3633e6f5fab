/*
 * Gathers the shared look and behaviour of the screens: compiled-in pictures cached by number,
 * picture button faces, accent style sheets, an application-wide filter that swallows Enter and
 * Escape on marked windows, list helpers, notices through the message seam, the application style,
 * font and palette, and Qt's Chinese translations. These parts share state through dynamic
 * properties on widgets. InstallEnterEscapeFilter marks a dialog and LetControlTakeEnter marks a
 * control; the filter reads both marks. ApplyListLook records the check column, which
 * AppendListRow reads later. The list readers go through the item-model interface, so they work on
 * item tables and on model views alike. The picture caches are function-local statics that live
 * for the whole run.
 */
#include "look.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTranslator>

#include "data/message_seam.h"

namespace {

// Marks a window whose Enter and Escape key-downs are discarded.
const char* const kDiscardKeysProperty = "kelvoDiscardEnterEscape";
// Marks a control that acts on Enter itself (it never closes the screen).
const char* const kTakesEnterProperty = "kelvoTakesEnter";
// The column of a list that holds the row check boxes.
const char* const kCheckColumnProperty = "kelvoCheckColumn";

// Installed once on the application, so it sees a key before the focused
// control does (a focused push button would otherwise take Enter).
class EnterEscapeFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key; only key presses on widgets are considered, and everything
    // else passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) {
            return false;
        }
        // A control marked as taking Enter receives Enter, but Escape on it is still judged by its
        // window.
        if (key != Qt::Key_Escape && watched->property(kTakesEnterProperty).toBool()) {
            return false;
        }
        // The mark sits on the top-level window of the focused widget, so every control inside a
        // marked dialog is covered.
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        return window && window->property(kDiscardKeysProperty).toBool();
    }
};

}  // namespace

namespace {

// Every picture is decoded once, on first use, and kept for the run: a
// screen repaints at every caret blink.
const QImage& CachedPicture(int number) {
    // Failed loads are cached too, as null images, so a missing picture is looked up only once.
    static QHash<int, QImage> pictures;
    auto it = pictures.find(number);
    if (it == pictures.end()) {
        QImage image;
        // The resource path is built from the number, e.g. 159 gives ":/pictures/159.png".
        image.load(QStringLiteral(":/pictures/%1.png").arg(number), "PNG");
        if (!image.isNull()) {
            // The conversion happens once, at load, and not at each draw.
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        it = pictures.insert(number, image);
    }
    return it.value();
}

// A picture drawn into a rectangle of another size is scaled once per size.
const QImage& ScaledPicture(int number, QSize size) {
    // The key is the number with the target width and height; each distinct size stays cached and
    // is never dropped.
    static QHash<QPair<int, QPair<int, int>>, QImage> scaled;
    const auto key = qMakePair(number, qMakePair(size.width(), size.height()));
    auto it = scaled.find(key);
    if (it == scaled.end()) {
        const QImage& picture = CachedPicture(number);
        // A missing picture is stored unscaled as a null image, so callers still get an empty
        // result.
        it = scaled.insert(key, picture.isNull() ? picture
                                                 : picture.scaled(size, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation));
    }
    return it.value();
}

}  // namespace

bool LoadPngResource(int number, const QString& type, QImage* image) {
    // Cleared first, so the image is empty on every false return.
    if (image) {
        *image = QImage();
    }
    // Only the type strings "PNG" and "BITMAP" are accepted; any other returns false.
    if (!image || (type != QLatin1String("PNG") && type != QLatin1String("BITMAP"))) {
        return false;
    }
    *image = CachedPicture(number);  // shared, not copied
    // False only when the cached picture is null, that is, when the resource was missing.
    return !image->isNull();
}

void PaintPicture(QPainter& painter, int number, QPoint at) {
    const QImage& picture = CachedPicture(number);
    if (!picture.isNull()) {
        painter.drawImage(at, picture);
    }
}

void PaintPicture(QPainter& painter, int number, const QRect& target) {
    const QImage& picture = CachedPicture(number);
    if (picture.isNull() || target.isEmpty()) {
        return;
    }
    // An exact fit draws the cached original without scaling.
    if (target.size() == picture.size()) {
        painter.drawImage(target.topLeft(), picture);
        return;
    }
    // Any other size is stretched to the rectangle, aspect ratio ignored, through the per-size
    // cache.
    painter.drawImage(target.topLeft(), ScaledPicture(number, target.size()));
}

void SetPictureFace(QAbstractButton* button, int number) {
    QImage face;
    // A missing face leaves the button exactly as it was.
    if (!LoadPngResource(number, QStringLiteral("BITMAP"), &face)) {
        return;
    }
    // A frame of two pixels around the face shows the keyboard focus; the
    // face itself keeps its place.
    constexpr int kFocusFrame = 2;
    button->setIcon(QIcon(QPixmap::fromImage(face)));
    button->setIconSize(face.size());
    // The centre is read before resizing, so the button is resized around its old centre.
    const QPoint centre = button->geometry().center();
    button->setFixedSize(face.size() + QSize(2 * kFocusFrame, 2 * kFocusFrame));
    // A 100x40 face gives a 104x44 button; with its centre at (200,100) the top-left goes to
    // (200-52,100-22)+(1,1) = (149,79).
    button->move(centre - QPoint(button->width() / 2, button->height() / 2) + QPoint(1, 1));
    button->setCursor(Qt::PointingHandCursor);
    // The tooltip is used as the accessible name only when none was set.
    if (button->accessibleName().isEmpty()) {
        button->setAccessibleName(button->toolTip());
    }
    // The face carries its own words and frame; a pressed face sinks by a pixel.
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { border: 2px solid transparent; border-radius: 5px;"
                       " background: transparent; padding: 0px; }"
                       "QAbstractButton:focus { border: 2px solid %1; }"
                       "QAbstractButton:pressed { padding-top: 2px; padding-left: 2px; }")
            .arg(kAccentColour.name()));
}

void SetAccentButton(QAbstractButton* button) {
    // The selectors name QPushButton only, so other button classes passed in take no styling from
    // this sheet.
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; font-weight: bold; border: 1px solid "
            "%2; border-radius: 4px; } QPushButton:hover { background: %3; } "
            "QPushButton:pressed { background: %2; } QPushButton:focus { border: 2px solid %4; }")
            .arg(kAccentColour.name(), kAccentDarkColour.name(), kAccentColour.lighter(110).name(),
                 kAccentDarkColour.darker(150).name()));
}

void InstallEnterEscapeFilter(QDialog* screen) {
    // One filter per process; the QPointer turns null if the filter dies with the application, and
    // a later call then installs a new one.
    static QPointer<EnterEscapeFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new EnterEscapeFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    // The mark is set even without an application; it takes effect once a filter is installed.
    screen->setProperty(kDiscardKeysProperty, true);
}

void LetControlTakeEnter(QWidget* control) {
    control->setProperty(kTakesEnterProperty, true);
}

void ApplyListLook(QTableView* list, int checkColumn) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    // Rows of one height: a list of a hundred thousand rows lays out at once.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 8 pixels, e.g. a 17-pixel font gives 25-pixel rows.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 8);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list->horizontalHeader()->setHighlightSections(false);
    // Recorded so that AppendListRow can find the check column when its caller passes none.
    list->setProperty(kCheckColumnProperty, checkColumn);
}

void SetListColumns(QTableWidget* list, const QStringList& headers, const std::vector<int>& widths,
                    int checkColumn) {
    // The headers set the column count; widths beyond the given list leave those columns at their
    // default width.
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHorizontalHeaderLabels(headers);
    ApplyListLook(list, checkColumn);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        list->setColumnWidth(column, widths[column]);
    }
}

int AppendListRow(QTableWidget* list, const QStringList& cells, int checkColumn) {
    // A negative argument falls back to the column recorded by ApplyListLook; a list never given
    // that look has no check box.
    if (checkColumn < 0) {
        const QVariant lookColumn = list->property(kCheckColumnProperty);
        checkColumn = lookColumn.isValid() ? lookColumn.toInt() : -1;
    }
    const int row = list->rowCount();
    list->insertRow(row);
    // A row with more texts than columns widens the list: 4 columns with 6 texts become 6 columns,
    // while 2 texts leave columns 2 and 3 empty.
    const int columns = std::max<int>(list->columnCount(), static_cast<int>(cells.size()));
    if (list->columnCount() < columns) {
        list->setColumnCount(columns);
    }
    for (int column = 0; column < columns; ++column) {
        auto* item = new QTableWidgetItem(column < cells.size() ? cells[column] : QString());
        item->setTextAlignment(Qt::AlignCenter);
        // Items are never editable; the check box is the only thing a user can change.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column == checkColumn) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        list->setItem(row, column, item);  // the list owns the item
    }
    return row;
}

int ListRowCount(const QAbstractItemView* list) {
    // A view without a model counts as empty.
    return list->model() ? list->model()->rowCount() : 0;
}

QString ListCellText(const QAbstractItemView* list, int row, int column) {
    const QAbstractItemModel* model = list->model();
    // An index outside the model is invalid and gives an empty string.
    return model ? model->index(row, column).data(Qt::DisplayRole).toString() : QString();
}

bool IsRowChecked(const QAbstractItemView* list, int row, int checkColumn) {
    const QAbstractItemModel* model = list->model();
    // Reads the check state through the model, so it works for item tables and for CListModel
    // alike.
    return model && model->index(row, checkColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void SetRowChecked(QAbstractItemView* list, int row, bool checked, int checkColumn) {
    if (QAbstractItemModel* model = list->model()) {
        const QModelIndex cell = model->index(row, checkColumn);
        // Only checkable cells are written; on a CListModel this goes through setData to
        // SetChecked and emits CheckToggled.
        if (cell.isValid() && (model->flags(cell) & Qt::ItemIsUserCheckable)) {
            model->setData(cell, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
    }
}

void ShowTimedMessage(const QString& text, const QString& caption, int seconds) {
    // The seam decides how the self-closing notice is shown.
    Seam().TimedNotice(text, caption, seconds);
}

void ShowAboutMessage() {
    Seam().Notice(QStringLiteral("\tKelvo，V1.0.0.1版"), QStringLiteral("关于Kelvo"));
}

void ApplyApplicationLook() {
    // Fusion is a style that Qt always provides.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // The families form a fallback list, and the first one installed is used.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("AR PL UMing CN")});
    font.setPointSize(10);
    QApplication::setFont(font);

    // A light, calm palette: pale blue-grey windows, white fields, blue selection.
    QPalette palette;
    const QColor window(241, 245, 250);
    const QColor text(30, 41, 59);
    const QColor accent = kAccentColour;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(234, 241, 250));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(248, 250, 253));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 252, 232));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(120, 132, 150));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 158, 170));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 158, 170));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 158, 170));
    // The palette is application-wide; disabled text of every kind uses one grey.
    QApplication::setPalette(palette);
}

bool InstallChineseTranslations() {
    // Qt's own dialogs and menus (file dialogs, the edit menu, the calendar)
    // speak the user's language too; Debian ships the translations.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Set only after a successful load, so later calls return true without loading again.
    static QTranslator* translator = nullptr;
    if (translator) {
        return true;
    }
    auto* loaded = new QTranslator(QCoreApplication::instance());
    // Loads from Qt's translations path; the file name is built from "qtbase", the "_" separator
    // and the locale.
    if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed translator is deleted and the static stays null, so a later call tries again.
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}
