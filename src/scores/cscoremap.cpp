/*
 * Shows a score sheet as a scrollable page in a dialog, with a toolbar to save, print or go back
 * to the score query. The dialog keeps its own copy of the sheet data, and the page widget paints
 * from a pointer to that copy, so the caller's data is not needed after construction. Painting,
 * saving and printing all draw through PaintScoreSheet with freshly loaded pictures and today's
 * date, so the three outputs match. Wheel events over the page are caught by the dialog's event
 * filter and scroll by a fixed step.
 */
#include "cscoremap.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include "data/clock.h"
#include "data/message_seam.h"
#include "look/look.h"
#include "look/navigation.h"
#include "ui_cscoremap.h"

namespace {

const QColor kSheetBackground(240, 255, 255);
const QColor kToolBarBackground(176, 196, 222);
constexpr int kLineStep = 15;
constexpr int kWheelStep = 100;  // pixels per notch of 120 units

// The page on the screen: drawn straight onto the widget, so it is as sharp
// as the screen's pixel ratio allows.
class SheetView : public QWidget {
public:
    // The fixed size, together with the scroll area's non-resizable setting, makes the area scroll
    // over the page rather than stretch it.
    SheetView(const ScoreSheetData* data, QWidget* parent) : QWidget(parent), m_data(data) {
        setFixedSize(kSheetSize);
        setObjectName(QStringLiteral("sheetView"));
        setAccessibleName(QStringLiteral("成绩统计表"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Pictures are loaded again and the date is read again on every paint; nothing is cached
        // between paints.
        PaintScoreSheet(painter, *m_data, ScoreSheetPictures(), Now().date());
    }

private:
    // Points at the owning dialog's m_data, which lives as long as the dialog that holds this
    // widget.
    const ScoreSheetData* m_data;
};

}  // namespace

// Each call loads both pictures afresh, so every caller gets its own copy.
SheetPictures ScoreSheetPictures() {
    SheetPictures pictures;
    LoadPngResource(kScoreSheetPage, QStringLiteral("PNG"), &pictures.page);
    LoadPngResource(kScoreSheetStamp, QStringLiteral("PNG"), &pictures.stamp);
    return pictures;
}

CScoreMap::CScoreMap(const ScoreSheetData& data, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CScoreMap>()), m_data(data) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    InstallEnterEscapeFilter(this);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("sheetToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setFixedHeight(25 + 6);
    m_toolBar->setAutoFillBackground(true);
    QPalette band = m_toolBar->palette();
    band.setColor(QPalette::Window, kToolBarBackground);
    band.setColor(QPalette::Button, kToolBarBackground);
    m_toolBar->setPalette(band);
    // Loads a numbered bitmap resource into an icon; used for the save and back buttons, while
    // print takes a theme icon.
    const auto icon = [](int number) {
        QImage image;
        LoadPngResource(number, QStringLiteral("BITMAP"), &image);
        return QIcon(QPixmap::fromImage(image));
    };
    QAction* save = m_toolBar->addAction(icon(kFloppyPicture), QStringLiteral("保存"));
    save->setToolTip(QStringLiteral("保存截图文件"));
    save->setShortcut(QKeySequence::Save);
    QAction* print = m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")),
                                          QStringLiteral("打印"));
    print->setToolTip(QStringLiteral("打印成绩统计表"));
    print->setShortcut(QKeySequence::Print);
    m_toolBar->addSeparator();
    QAction* back = m_toolBar->addAction(icon(kBackArrowPicture), QStringLiteral("返回"));
    back->setToolTip(QStringLiteral("返回上一窗口"));
    // Toolbar buttons take the keyboard too and carry their names.
    for (QAction* action : {save, print, back}) {
        // widgetForAction can return null, so a button is only adjusted when it exists.
        if (QWidget* button = m_toolBar->widgetForAction(action)) {
            button->setFocusPolicy(Qt::StrongFocus);
            button->setAccessibleName(action->text());
            button->setObjectName(action == save    ? QStringLiteral("saveToolButton")
                                  : action == print ? QStringLiteral("printToolButton")
                                                    : QStringLiteral("backToolButton"));
        }
    }
    // Index 0 puts the toolbar above the sheet's scroll area.
    m_ui->mainLayout->insertWidget(0, m_toolBar);
    connect(save, &QAction::triggered, this, &CScoreMap::OnSaveImage);
    connect(print, &QAction::triggered, this, &CScoreMap::OnPrint);
    connect(back, &QAction::triggered, this, &CScoreMap::OnBackToQuery);

    QScrollArea* area = m_ui->sheetScrollArea;
    // The view gets the address of the member copy, not of the constructor's argument.
    area->setWidget(new SheetView(&m_data, area));
    area->setWidgetResizable(false);
    QPalette page = area->palette();
    page.setColor(QPalette::Window, kSheetBackground);
    area->setPalette(page);
    // Without auto-fill, the viewport around a page smaller than the window would not show the
    // sheet background.
    area->viewport()->setAutoFillBackground(true);
    area->viewport()->setPalette(page);
    area->verticalScrollBar()->setSingleStep(kLineStep);
    area->horizontalScrollBar()->setSingleStep(kLineStep);
    area->setFocusPolicy(Qt::StrongFocus);
    // The filter on the viewport sends its wheel events to eventFilter before the scroll area
    // handles them.
    area->viewport()->installEventFilter(this);

    // The whole page when the screen has room, else as much as fits.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to a 1366×768 room when there is no primary screen.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(std::min(kSheetSize.width() + 40, room.width()),
           std::min(kSheetSize.height() + m_toolBar->height() + 4, room.height() - 40));
}

CScoreMap::~CScoreMap() = default;

bool CScoreMap::eventFilter(QObject* watched, QEvent* event) {
    // Only wheel events on the viewport are handled here; everything else goes to QDialog.
    if (watched == m_ui->sheetScrollArea->viewport() && event->type() == QEvent::Wheel) {
        // A notch moves the page by a fixed 100 pixels, whatever the system's
        // line setting.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_ui->sheetScrollArea->verticalScrollBar();
        // Wheeling up gives a positive delta and must lower the bar's value: a delta of 120 moves
        // 100 pixels up, and 240 moves 200 pixels.
        bar->setValue(bar->value() - wheel->angleDelta().y() * kWheelStep / 120);
        // Returning true keeps the scroll area from scrolling a second time by its own step.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CScoreMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kSheetBackground);
}

void CScoreMap::OnSaveImage() {
    const QString chosen = Seam().SaveFileName(
        QStringLiteral("保存截图文件"), QStringLiteral("成绩统计.bmp"),
        QStringLiteral("图片文件(*.bmp);;PNG图片(*.png);;PDF文件(*.pdf);;所有文件(*.*)"));
    if (chosen.isEmpty()) {
        return;
    }
    // The question names the file actually written.
    const QString target = SheetTargetPath(chosen);
    const QString name = QFileInfo(target).fileName();
    if (QFileInfo::exists(target) &&
        !Seam().AskYesNo(QStringLiteral("%1文件已存在，要替换吗?").arg(name), kReminderTitle)) {
        return;
    }
    if (!SaveSheet(target, m_data, ScoreSheetPictures(), Now().date())) {
        Seam().Notice(QStringLiteral("无法写入文件%1，成绩统计表没有保存！").arg(target),
                      kNoticeTitle);
    }
}

bool CScoreMap::PrintSheet(QPrinter* printer, const ScoreSheetData& data, const QDate& today) {
    QPainter painter;
    // When begin fails, nothing is painted and the caller shows its failure notice.
    if (!painter.begin(printer)) {
        return false;
    }
    // The page as large as the paper allows, centred, its proportions kept.
    const QRectF paper = printer->pageLayout().paintRectPixels(printer->resolution());
    // The smaller ratio wins; for a printable area of 4000×6000 and a 800×1000 sheet, the scale is
    // min(5, 6) = 5, giving a 4000×5000 page shifted 500 down.
    const qreal scale =
        std::min(paper.width() / kSheetSize.width(), paper.height() / kSheetSize.height());
    painter.translate((paper.width() - kSheetSize.width() * scale) / 2,
                      (paper.height() - kSheetSize.height() * scale) / 2);
    painter.scale(scale, scale);
    PaintScoreSheet(painter, data, ScoreSheetPictures(), today);
    // The result of end is returned, so a failure while finishing the job is reported too.
    return painter.end();
}

void CScoreMap::OnPrint() {
    QPrinter printer(QPrinter::HighResolution);
    // The exam name goes into the print job's document name.
    printer.setDocName(QStringLiteral("成绩统计-") + m_data.examName);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印成绩统计表"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (!PrintSheet(&printer, m_data, Now().date())) {
        Seam().Notice(QStringLiteral("打印失败！"), kNoticeTitle);
    }
}

void CScoreMap::OnBackToQuery() {
    GoToScreen(this, ScreenId::ScoreQuery);
}
