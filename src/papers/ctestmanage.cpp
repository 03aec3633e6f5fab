/*
 * Lists every paper from the questions database in a read-only, single-select table and acts on
 * one row at a time. Right clicks and the menu key go through eventFilter to OnPaperMenu, which
 * selects the row under the pointer and greys both actions when no row is there. The actions and
 * buttons then read the first selected row's number or name. Details fill three labels whose
 * captions are visible only while details are shown. Deleting reloads the whole list.
 */
#include "ctestmanage.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "papers/cwordpaper.h"
#include "papers/paper_management.h"
#include "ui_ctestmanage.h"

namespace {

// Index both the table's columns and the cell lists LoadPaperList appends, so they must match the
// column order those lists come in.
enum ListColumn { kNumberColumn = 0, kNameColumn = 1 };

// A detail label tells a screen reader its text, not only what it is for.
void ShowDetail(QLabel* label, const QLabel* caption, const QString& text) {
    label->setText(text);
    // An empty text falls back to the caption plus a detail suffix, so an empty label still has a
    // name to announce. Otherwise caption and text are joined: caption X with text Y gives "X：Y".
    label->setAccessibleName(text.isEmpty() ? caption->text() + QStringLiteral("详情")
                                            : caption->text() + QStringLiteral("：") + text);
    label->setAccessibleDescription(text);
}

}  // namespace

CTestManage::CTestManage(QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CTestManage>()),
      m_menu(new QMenu(QStringLiteral("菜单"), this)) {
    m_ui->setupUi(this);
    // The dialog keeps the size the form was laid out at.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    QTableWidget* list = m_ui->paperTable;
    // Each column's header and width come from the same kPaperListColumns entry.
    list->setColumnCount(int(kPaperListColumns.size()));
    QStringList headers;
    for (const PaperListColumn& column : kPaperListColumns) {
        headers << column.header;
    }
    list->setHorizontalHeaderLabels(headers);
    ApplyListLook(list);
    for (int column = 0; column < int(kPaperListColumns.size()); ++column) {
        list->setColumnWidth(column, kPaperListColumns[column].width);
    }
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Right click with the mouse, or the menu key on the current row.
    list->installEventFilter(this);
    // Both objects are filtered because mouse context-menu events are delivered to the viewport,
    // while the menu key reaches the focused table itself.
    list->viewport()->installEventFilter(this);

    m_menu->setObjectName(QStringLiteral("paperMenu"));
    // Enabled or greyed anew by OnPaperMenu before each popup.
    m_detailsAction =
        m_menu->addAction(QStringLiteral("考题详情"), this, &CTestManage::OnPaperDetails);
    m_detailsAction->setObjectName(QStringLiteral("paperDetailsAction"));
    m_deleteAction =
        m_menu->addAction(QStringLiteral("删除试卷"), this, &CTestManage::OnDeletePaper);
    m_deleteAction->setObjectName(QStringLiteral("deletePaperAction"));

    connect(m_ui->clearDetailsButton, &QPushButton::clicked, this, &CTestManage::OnClearDetails);
    connect(m_ui->composeButton, &QPushButton::clicked, this, &CTestManage::OnComposePaper);
    connect(m_ui->exportButton, &QPushButton::clicked, this, &CTestManage::OnExportPaper);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CTestManage::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CTestManage::OnExit);

    // The list is loaded here and again after each delete. The captions start hidden until details
    // are asked for.
    LoadPaperList();
    ShowDetailCaptions(false);
}

CTestManage::~CTestManage() = default;

void CTestManage::LoadPaperList() {
    QTableWidget* list = m_ui->paperTable;
    // Emptied before connecting, so a failed connection leaves an empty list rather than a stale
    // one.
    list->setRowCount(0);
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    // The leading :: selects the free function, which this member of the same name would otherwise
    // hide.
    for (const QStringList& cells : ::LoadPaperList(questions)) {
        const int row = AppendListRow(list, cells);
        // The tooltip carries the full name, which the column width may cut off.
        list->item(row, kNameColumn)->setToolTip(cells.at(kNameColumn));
    }
}

bool CTestManage::eventFilter(QObject* watched, QEvent* event) {
    QTableWidget* list = m_ui->paperTable;
    if ((watched == list || watched == list->viewport()) && event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        int row = -1;
        // With the keyboard, the menu opens at the centre of the current cell. With no current
        // cell, the row is -1 and an empty rectangle's centre puts the greyed menu near the
        // viewport's top-left corner.
        if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
            row = list->currentRow();
            const QModelIndex current = list->currentIndex();
            const QRect cell = current.isValid() ? list->visualRect(current) : QRect();
            OnPaperMenu(row, list->viewport()->mapToGlobal(cell.center()));
        } else {
            // The event's position is relative to whichever widget was watched, table or viewport.
            // It is mapped into viewport coordinates so rowAt gives the right row, or -1 below the
            // last row.
            const QPoint at =
                list->viewport()->mapFrom(static_cast<QWidget*>(watched), menuEvent->pos());
            row = list->rowAt(at.y());
            OnPaperMenu(row, menuEvent->globalPos());
        }
        // The event is consumed so the dialog does not handle it a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CTestManage::OnPaperMenu(int row, const QPoint& globalPos) {
    QTableWidget* list = m_ui->paperTable;
    const bool hit = row >= 0 && row < list->rowCount();
    if (hit) {
        list->selectRow(row);
    }
    m_detailsAction->setEnabled(hit);
    m_deleteAction->setEnabled(hit);
    // popup does not block: the action slots run later and read the selection that selectRow set
    // just above.
    m_menu->popup(globalPos);
}

int CTestManage::FirstSelectedRow() const {
    int first = -1;
    // Takes the smallest row among the selected items, whatever order selectedItems returns them
    // in.
    for (const QTableWidgetItem* item : m_ui->paperTable->selectedItems()) {
        if (first < 0 || item->row() < first) {
            first = item->row();
        }
    }
    return first;
}

int CTestManage::SelectedNumber() const {
    const int first = FirstSelectedRow();
    // Text that is not a number also gives 0, which the callers treat like no selection.
    return first < 0 ? 0 : m_ui->paperTable->item(first, kNumberColumn)->text().toInt();
}

QString CTestManage::SelectedPaperName() const {
    const int first = FirstSelectedRow();
    return first < 0 ? QString() : m_ui->paperTable->item(first, kNameColumn)->text();
}

void CTestManage::OnExportPaper() {
    const QString name = SelectedPaperName();
    if (!name.isEmpty()) {
        // The row gives up its selection and focus before the dialog opens.
        m_ui->paperTable->clearSelection();
        m_ui->paperTable->setCurrentItem(nullptr);
    }
    // An empty name is passed on as well, and ExportPaper answers it with its own notice.
    CWordPaper::ExportPaper(this, name);
}

void CTestManage::ShowDetailCaptions(bool shown) {
    m_ui->singleCaptionLabel->setVisible(shown);
    m_ui->judgeCaptionLabel->setVisible(shown);
    m_ui->multiCaptionLabel->setVisible(shown);
    m_ui->clearDetailsButton->setVisible(shown);
}

void CTestManage::OnPaperDetails() {
    // Captions are shown and labels emptied before anything is checked. No selection or a failed
    // connection therefore leaves empty details under visible captions.
    ShowDetailCaptions(true);
    ShowDetails({});
    const int number = SelectedNumber();
    CADOConn questions;
    if (number <= 0 || !ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    // Text 0 goes to the single-choice label, 1 to judge and 2 to multi, matching ShowDetails.
    ShowDetails(ReadPaperDetails(questions, number).texts);
}

void CTestManage::ShowDetails(const std::array<QString, 3>& texts) {
    ShowDetail(m_ui->singleDetailLabel, m_ui->singleCaptionLabel, texts[0]);
    ShowDetail(m_ui->judgeDetailLabel, m_ui->judgeCaptionLabel, texts[1]);
    ShowDetail(m_ui->multiDetailLabel, m_ui->multiCaptionLabel, texts[2]);
}

void CTestManage::OnDeletePaper() {
    const int number = SelectedNumber();
    CADOConn questions;
    if (number <= 0 || !ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    if (!DeletePaper(questions, number)) {
        Seam().Notice(QStringLiteral("删除试卷失败！"), kNoticeTitle);
    }
    // This connection is released before LoadPaperList opens its own. The list is reloaded even
    // when the delete failed.
    questions.Disconnect();
    LoadPaperList();
}

void CTestManage::OnClearDetails() {
    // Labels are emptied first, then their captions and the clear button are hidden.
    ShowDetails({});
    ShowDetailCaptions(false);
}

void CTestManage::OnComposePaper() {
    GoToScreen(this, ScreenId::PaperComposition);
}

void CTestManage::OnBack() {
    GoToScreen(this, ScreenId::Admin);
}

void CTestManage::OnExit() {
    OnExitProgram();
}

void CTestManage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QRect(680, 440, 200, 133));
}
