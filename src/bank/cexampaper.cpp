/*
 * The question bank screen. It searches the questions database page by page into a list model,
 * shows one cell in a pop-up box, and deletes single questions or the whole bank together with its
 * pictures. It also adds a question typed into the form, with an optional picture taken from a
 * viewer. Paging state lives in m_nPage and m_nPageCount: each page button sets m_nPage and runs
 * OnSearch again, which reads the search fields anew and keeps the page the result reports.
 * Searching and single deletion go through RunDatabaseWork; the other database steps open their
 * own connection on the spot.
 */
#include "bank/cexampaper.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProgressDialog>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

#include "bank/cimportexam.h"
#include "bank/question_pictures.h"
#include "bank/question_rows.h"
#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/list_model.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/progress_run.h"
#include "look/readedit.h"
#include "look/showmap.h"
#include "records/subjects.h"
#include "records/vocabulary.h"
#include "ui_cexampaper.h"

namespace {

// The bank screen offers every object the settings hold, as composition does.
constexpr int kObjectKeys = 4;
// Height of the pop-up box that shows one whole cell.
constexpr int kCellBoxHeight = 100;
// Below this many picture files the bank is emptied without a progress window.
constexpr int kQuietFileCount = 200;

const QString kDuplicateMessage = QStringLiteral("题目已存在，不能重复添加！");
const QString kAddFailedMessage = QStringLiteral("添加失败！");

// The picture as the viewer shows it: its client area, as a BMP file.
QByteArray ViewerBmp(CShowMap& viewer) {
    // Grabbing the widget gives what the viewer shows at its on-screen size, not the file as read;
    // converting to RGB888 drops any alpha before the BMP is written. Any failure gives an empty
    // array, which OnAddQuestion treats as a failed add.
    const QImage shown = viewer.grab().toImage().convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !shown.save(&buffer, "BMP")) {
        return {};
    }
    return bytes;
}

void Choose(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
    // Index -1 leaves the box with no choice, so each box starts blank until the user picks an
    // item.
    box->setCurrentIndex(-1);
}

}  // namespace

CExamPaper::CExamPaper(qint64 questionId, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CExamPaper>()),
      m_model(
          new CListModel({QStringLiteral("序号"), QStringLiteral("科目"), QStringLiteral("题型"),
                          QStringLiteral("题干"), QStringLiteral("答案"), QStringLiteral("A"),
                          QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                          QStringLiteral("难度"), QStringLiteral("对象")},
                         -1, this)) {
    m_ui->setupUi(this);
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    QTableView* list = m_ui->questionTable;
    // The stem is the long column: it is left aligned and its full text is offered as a tool tip.
    m_model->SetColumnAlignment(kStemColumn, Qt::AlignLeft | Qt::AlignVCenter);
    m_model->SetToolTipColumn(kStemColumn);
    list->setModel(m_model);
    ApplyListLook(list);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // One width for each of the eleven headers given to the model, in the same order;
    // kListColumnCount sizes both the array and the loop.
    const int widths[kListColumnCount] = {45, 60, 60, 350, 80, 100, 100, 100, 100, 50, 80};
    for (int column = 0; column < kListColumnCount; ++column) {
        list->setColumnWidth(column, widths[column]);
    }
    // The filter sits on both the view and its viewport, and eventFilter handles a context menu
    // arriving on either of them.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);

    // The pop-up box lives on the list and hides itself when the pointer
    // leaves it; a keyboard user leaves it by moving the focus on.
    m_cellBox = new CReadEdit(list->viewport());
    m_cellBox->setObjectName(QStringLiteral("cellBox"));
    m_cellBox->setAccessibleName(QStringLiteral("单元格内容"));
    m_cellBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_cellBox->hide();
    // The box's focus-out is what hides it; see eventFilter.
    m_cellBox->installEventFilter(this);

    {
        // The connection lives only inside this block; if it fails, both subject boxes are filled
        // with an empty list and the screen still opens.
        CADOConn questions;
        QStringList subjects;
        if (ConnectOrSay(questions, kQuestionsDb)) {
            subjects = ReadSubjectNames(questions);
        }
        Choose(m_ui->searchSubjectComboBox, subjects);
        Choose(m_ui->addSubjectComboBox, subjects);
    }
    Choose(m_ui->objectComboBox, ReadObjects(kObjectKeys));
    Choose(m_ui->typeComboBox, {kQuestionTypes.begin(), kQuestionTypes.end()});
    Choose(m_ui->difficultyComboBox, {kBankDifficulties.begin(), kBankDifficulties.end()});
    Choose(m_ui->judgeAnswerComboBox, {QStringLiteral("A"), QStringLiteral("B")});

    SetAccentButton(m_ui->searchButton);
    SetAccentButton(m_ui->addButton);
    m_ui->deleteBankNoteLabel->setStyleSheet(QStringLiteral("color: #b91c1c;"));
    // The page controls stay hidden until a search has shown a page.
    ShowPageControls(false);
    // Called once by hand so that the form matches the empty type box: its text is not kTrueFalse,
    // so the option and answer fields show and the true/false controls hide.
    OnTypeChange();

    connect(m_ui->searchButton, &QPushButton::clicked, this, &CExamPaper::OnSearch);
    connect(m_ui->clearSearchButton, &QPushButton::clicked, this, &CExamPaper::OnClearSearch);
    connect(m_ui->firstPageButton, &QPushButton::clicked, this, &CExamPaper::OnFirstPage);
    connect(m_ui->prevPageButton, &QPushButton::clicked, this, &CExamPaper::OnPrevPage);
    connect(m_ui->nextPageButton, &QPushButton::clicked, this, &CExamPaper::OnNextPage);
    connect(m_ui->lastPageButton, &QPushButton::clicked, this, &CExamPaper::OnLastPage);
    connect(m_ui->clearListButton, &QPushButton::clicked, this, &CExamPaper::OnClearList);
    connect(list, &QTableView::doubleClicked, this, &CExamPaper::OnDeleteRow);
    connect(m_ui->typeComboBox, &QComboBox::currentIndexChanged, this, &CExamPaper::OnTypeChange);
    connect(m_ui->clearFormButton, &QPushButton::clicked, this, &CExamPaper::OnClearForm);
    connect(m_ui->choosePictureButton, &QPushButton::clicked, this, &CExamPaper::OnChoosePicture);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CExamPaper::OnAddQuestion);
    connect(m_ui->deleteBankButton, &QPushButton::clicked, this, &CExamPaper::OnDeleteBank);
    connect(m_ui->importButton, &QPushButton::clicked, this, &CExamPaper::OnImportBank);
    connect(m_ui->templateButton, &QPushButton::clicked, this, &CExamPaper::OnOpenTemplate);
    connect(m_ui->settingsButton, &QPushButton::clicked, this, &CExamPaper::OnSettings);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CExamPaper::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CExamPaper::OnExit);

    // The keyboard's way to what the mouse does on a row: Delete as the
    // double-click; the menu key (as the right click) opens the cell box.
    auto* deleteKey =
        new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetShortcut);
    // As a widget shortcut, Delete acts only while the list has focus, and only when there is a
    // valid current row.
    connect(deleteKey, &QShortcut::activated, this, [this] {
        const QModelIndex current = m_ui->questionTable->currentIndex();
        if (current.isValid()) {
            DeleteListedRow(current.row());
        }
    });

    // An id of 0 or less opens the screen with an empty list.
    if (questionId > 0) {
        ShowBankQuestion(questionId);
    }
}

void CExamPaper::ShowBankQuestion(qint64 id) {
    std::optional<QuestionPlace> place;
    {
        CADOConn questions;
        if (!ConnectOrSay(questions, kQuestionsDb)) {
            return;
        }
        place = PlaceOfQuestion(questions, id);
    }
    if (!place) {
        Seam().Notice(QStringLiteral("题库中已无此题！"), kNoticeTitle);
        return;
    }
    // The search is rebuilt so that the question's page lists it: keyword and subject are cleared,
    // and the type boxes come from the place found.
    m_ui->keywordEdit->clear();
    m_ui->searchSubjectComboBox->setCurrentIndex(-1);
    m_ui->singleCheckBox->setChecked(place->input.single);
    m_ui->judgeCheckBox->setChecked(place->input.judge);
    m_ui->multiCheckBox->setChecked(place->input.multi);
    // m_nPage must be set before OnSearch, which reads it as the page to ask for.
    m_nPage = place->page;
    OnSearch();
    // When the question is not among the listed rows, nothing is selected.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->RowId(row) == id) {
            const QModelIndex index = m_model->index(row, kNumberColumn);
            m_ui->questionTable->setCurrentIndex(index);
            m_ui->questionTable->selectRow(row);
            m_ui->questionTable->scrollTo(index);
            break;
        }
    }
}

CExamPaper::~CExamPaper() = default;

// ---- Search and paging ----

void CExamPaper::OnSearch() {
    SearchInput input;
    input.keyword = m_ui->keywordEdit->text();
    input.subject = m_ui->searchSubjectComboBox->currentText();
    input.single = m_ui->singleCheckBox->isChecked();
    input.judge = m_ui->judgeCheckBox->isChecked();
    input.multi = m_ui->multiCheckBox->isChecked();

    // A keyword is looked for in every stem: off the screen's thread.
    SearchResult result;
    // The page asked for is copied before the work starts; the result can bring back a different
    // page.
    const int page = m_nPage;
    // When RunDatabaseWork returns false, the list and page numbers stay as they were.
    if (!RunDatabaseWork(this, QStringLiteral("查询题库"), kQuestionsDb,
                         [&](CADOConn& questions, const WorkProgress&) {
                             result = SearchQuestions(questions, input, page);
                         })) {
        return;
    }
    switch (result.outcome) {
        case SearchOutcome::EmptyBank:
            Seam().Notice(QStringLiteral("题库为空！"), kNoticeTitle);
            return;
        case SearchOutcome::NoCondition:
            Seam().Notice(QStringLiteral("查询条件不能为空！"), kReminderTitle);
            return;
        case SearchOutcome::Failed:
            Seam().Notice(QStringLiteral("查询失败！"), kNoticeTitle);
            return;
        case SearchOutcome::Shown:
            break;
    }
    // A narrower search than the page asked for shows its last page.
    m_nPage = result.page.page;
    m_nPageCount = result.page.pageCount;
    ShowPage(result.page);
}

void CExamPaper::ShowPage(const QuestionPage& page) {
    // The box is hidden before the rows change, because its place belongs to a row that is about
    // to go.
    m_cellBox->hide();
    std::vector<ListRow> rows;
    rows.reserve(page.rows.size());
    for (const ListedQuestion& question : page.rows) {
        rows.push_back({question.cells, question.id});
    }
    m_model->SetRows(std::move(rows));
    m_ui->questionTable->scrollToTop();
    m_ui->pageLabel->setText(PageLabel(m_nPage, m_nPageCount));
    ShowPageControls(true);
}

void CExamPaper::ShowPageControls(bool shown) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->firstPageButton), static_cast<QWidget*>(m_ui->prevPageButton),
          static_cast<QWidget*>(m_ui->nextPageButton), static_cast<QWidget*>(m_ui->lastPageButton),
          static_cast<QWidget*>(m_ui->pageLabel)}) {
        control->setVisible(shown);
    }
}

void CExamPaper::TurnTo(PageButton button) {
    // When TurnPage gives no page, no search runs and m_nPage is left unchanged.
    if (const std::optional<int> page = TurnPage(button, m_nPage, m_nPageCount)) {
        m_nPage = *page;
        OnSearch();
    }
}

void CExamPaper::OnFirstPage() {
    TurnTo(PageButton::First);
}

void CExamPaper::OnPrevPage() {
    TurnTo(PageButton::Previous);
}

void CExamPaper::OnNextPage() {
    TurnTo(PageButton::Next);
}

void CExamPaper::OnLastPage() {
    TurnTo(PageButton::Last);
}

void CExamPaper::OnClearSearch() {
    // m_nPage is not reset here, so the next search asks for the same page number, and the result
    // may settle on another.
    m_ui->keywordEdit->clear();
    m_ui->singleCheckBox->setChecked(false);
    m_ui->judgeCheckBox->setChecked(false);
    m_ui->multiCheckBox->setChecked(false);
    m_ui->searchSubjectComboBox->setCurrentIndex(-1);
}

void CExamPaper::OnClearList() {
    m_cellBox->hide();
    // m_nPage and m_nPageCount keep their values; only the rows and the page controls go.
    m_model->Clear();
    ShowPageControls(false);
}

// ---- Reading and deleting listed rows ----

bool CExamPaper::eventFilter(QObject* watched, QEvent* event) {
    QTableView* list = m_ui->questionTable;
    // The list's context menu is taken over: it opens the cell box, and returning true stops any
    // other menu even when there is no cell under the pointer.
    if (event->type() == QEvent::ContextMenu && (watched == list || watched == list->viewport())) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        // A right click names its cell; the menu key the current one.
        const QModelIndex index =
            menu->reason() == QContextMenuEvent::Mouse
                ? list->indexAt(list->viewport()->mapFromGlobal(menu->globalPos()))
                : list->currentIndex();
        if (index.isValid()) {
            OnShowCell(index.row(), index.column());
        }
        return true;
    }
    // Focus-out hides the box, but the event is still passed on to the base filter.
    if (watched == m_cellBox && event->type() == QEvent::FocusOut) {
        m_cellBox->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void CExamPaper::OnShowCell(int row, int column) {
    // The asked cell is recorded before the checks, so these members hold it even when no box is
    // shown.
    m_cellRow = row;
    m_cellColumn = column;
    QTableView* list = m_ui->questionTable;
    // The number column gets no box, and a row outside the model is ignored.
    if (column == kNumberColumn || row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // At the cell, as wide as the cell (but wide enough to read), kept inside
    // the list so that a cell near the edge is not cut.
    const QRect cell = list->visualRect(m_model->index(row, column));
    const QRect room = list->viewport()->rect();
    // The box is at least 160 wide and at most the viewport. For an 80-wide cell at left 500 in a
    // 600 by 300 viewport: width 160, height 100, and left is clamped to 440 so the box ends at
    // the edge.
    const int width = std::min(std::max(cell.width(), 160), room.width());
    const int height = std::min(kCellBoxHeight, room.height());
    const int left = std::clamp(cell.left(), 0, room.width() - width);
    const int top = std::clamp(cell.top(), 0, room.height() - height);
    m_cellBox->setGeometry(left, top, width, height);
    m_cellBox->setPlainText(m_model->Cell(row, column));
    m_cellBox->show();
    m_cellBox->raise();
    m_cellBox->setFocus();
}

void CExamPaper::OnDeleteRow(const QModelIndex& index) {
    if (index.isValid()) {
        DeleteListedRow(index.row());
    }
}

void CExamPaper::DeleteListedRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // The deletion renumbers the bank in one transaction: off the screen's
    // thread, waited for.
    const qint64 id = m_model->RowId(row);
    DeleteResult result;
    if (!RunDatabaseWork(
            this, QStringLiteral("删除试题"), kQuestionsDb,
            [&](CADOConn& questions, const WorkProgress&) {
                result = DeleteQuestion(questions, id);
            },
            false)) {
        return;
    }
    // Nothing is removed from the list unless the bank reports the question deleted.
    if (!result.deleted) {
        Seam().Notice(QStringLiteral("删除失败！"), kNoticeTitle);
        return;
    }
    if (result.pictureRemoved) {
        Seam().Notice(QStringLiteral("有图片文件被删除"), kNoticeTitle);
    }
    m_cellBox->hide();
    // TakeRows takes one flag per row; only the deleted row's flag is set.
    std::vector<bool> which(static_cast<size_t>(m_model->rowCount()), false);
    which[static_cast<size_t>(row)] = true;
    m_model->TakeRows(which);
    // The list keeps the bank's numbers, so the next deletion still finds
    // the question it shows.
    for (int other = 0; other < m_model->rowCount(); ++other) {
        const int number = m_model->Cell(other, kNumberColumn).toInt();
        // With deleted number 5, a row showing 7 becomes 6 and a row showing 3 keeps 3.
        if (number > result.number) {
            m_model->SetCell(other, kNumberColumn, QString::number(number - 1));
        }
    }
}

void CExamPaper::OnDeleteBank() {
    {
        // The connection closes at the end of this block, before any picture files are removed.
        CADOConn questions;
        if (!ConnectOrSay(questions, kQuestionsDb)) {
            return;
        }
        bool failed = false;
        if (BankIsEmpty(questions, &failed)) {
            // When the emptiness check itself failed, the method returns without the empty notice.
            if (!failed) {
                Seam().Notice(QStringLiteral("题库已为空"), kNoticeTitle);
            }
            return;
        }
        // Any answer other than yes leaves the bank as it was.
        if (!Seam().AskYesNo(
                QStringLiteral("您确定要删除系统保存的所有题库码?\r\n一旦删除将无法恢复!"),
                kReminderTitle)) {
            return;
        }
        if (!DeleteAllQuestions(questions)) {
            Seam().Notice(QStringLiteral("删除失败！"), kNoticeTitle);
            return;
        }
    }

    // The rows are gone; now the pictures, with progress when there are many.
    const QStringList files = BankPictureFiles();
    std::unique_ptr<QProgressDialog> progress;
    // More than 200 files get a window-modal progress dialog; 200 or fewer are removed without
    // one.
    if (files.size() > kQuietFileCount) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在删除试题图片……"),
                                                     QString(), 0, files.size(), this);
        progress->setWindowTitle(kNoticeTitle);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    RemoveFiles(files, [&progress](int done) {
        // The dialog is updated every 50 files and at the last one: for 450 files, at 50, 100 and
        // so on up to 450.
        if (progress && (done % 50 == 0 || done == progress->maximum())) {
            progress->setValue(done);  // keeps the window painting
        }
    });
    // The list is cleared last, since every row it showed is gone from the bank.
    OnClearList();
}

// ---- Adding ----

void CExamPaper::OnTypeChange() {
    const bool judge = m_ui->typeComboBox->currentText() == kTrueFalse;
    for (QWidget* choice : std::initializer_list<QWidget*>{
             m_ui->optionALabel, m_ui->optionBLabel, m_ui->optionCLabel, m_ui->optionDLabel,
             m_ui->answerLabel, m_ui->optionAEdit, m_ui->optionBEdit, m_ui->optionCEdit,
             m_ui->optionDEdit, m_ui->answerEdit}) {
        choice->setVisible(!judge);
    }
    for (QWidget* judgeControl : std::initializer_list<QWidget*>{
             m_ui->judgeAnswerLabel, m_ui->judgeHintLabel, m_ui->judgeAnswerComboBox}) {
        judgeControl->setVisible(judge);
    }
}

void CExamPaper::OnClearForm() {
    // The picture viewer stays open, and the combo boxes are left with no choice.
    for (QLineEdit* edit : {m_ui->stemEdit, m_ui->optionAEdit, m_ui->optionBEdit, m_ui->optionCEdit,
                            m_ui->optionDEdit, m_ui->answerEdit}) {
        edit->clear();
    }
    for (QComboBox* box : {m_ui->addSubjectComboBox, m_ui->typeComboBox, m_ui->objectComboBox,
                           m_ui->difficultyComboBox, m_ui->judgeAnswerComboBox}) {
        box->setCurrentIndex(-1);
    }
}

void CExamPaper::OnChoosePicture() {
    const QString path = Seam().OpenFileName(
        QStringLiteral("打开"),
        QStringLiteral("所有文件(*.*);;图片文件(*.bmp);;图片文件(*.jpg *.jpeg)"));
    if (path.isEmpty()) {
        return;
    }
    // The file must also pass IsAcceptedPictureFile, because the first filter offers all files.
    if (!IsAcceptedPictureFile(path)) {
        Seam().Notice(QStringLiteral("请选择jpg或jpeg或bmp文件"), kNoticeTitle);
        return;
    }
    // Any earlier viewer is destroyed first, so only one exists at a time.
    ClosePictureView();
    // A child window of this screen, so that it takes input while the screen
    // is modal; it goes when the screen goes.
    m_pPictureView = std::make_unique<CShowMap>(this);
    m_pPictureView->m_strPicturePath = path;
    m_pPictureView->Open();
}

void CExamPaper::ClosePictureView() {
    m_pPictureView.reset();
}

void CExamPaper::OnAddQuestion() {
    NewQuestion question;
    question.subject = m_ui->addSubjectComboBox->currentText();
    question.type = m_ui->typeComboBox->currentText();
    question.stem = m_ui->stemEdit->text();
    question.options[0] = m_ui->optionAEdit->text();
    question.options[1] = m_ui->optionBEdit->text();
    question.options[2] = m_ui->optionCEdit->text();
    question.options[3] = m_ui->optionDEdit->text();
    question.answer = m_ui->answerEdit->text();
    question.judgeAnswer = m_ui->judgeAnswerComboBox->currentText();
    question.difficulty = m_ui->difficultyComboBox->currentText();
    question.object = m_ui->objectComboBox->currentText();

    // Missing input is reported before any connection is opened.
    const QString missing = MissingInputMessage(question);
    if (!missing.isEmpty()) {
        Seam().Notice(missing, kReminderTitle);
        return;
    }
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    const std::optional<bool> duplicate = IsDuplicateQuestion(questions, question);
    // An empty result means the check could not run; it is reported as a failed add, not treated
    // as a new question.
    if (!duplicate) {
        Seam().Notice(kAddFailedMessage, kNoticeTitle);
        return;
    }
    if (*duplicate) {
        Seam().Notice(kDuplicateMessage, kNoticeTitle);
        return;
    }

    QByteArray bmp;
    // The picture is offered only while a viewer is visible. Answering no still closes the viewer,
    // and the question is added without a picture.
    if (m_pPictureView && m_pPictureView->isVisible()) {
        const bool withPicture =
            Seam().AskYesNo(QStringLiteral("确认要导入图片文件?"), kNoticeTitle);
        if (withPicture) {
            bmp = ViewerBmp(*m_pPictureView);
        }
        ClosePictureView();
        // A yes whose grab gave no bytes stops the add before anything is written.
        if (withPicture && bmp.isEmpty()) {
            Seam().Notice(kAddFailedMessage, kNoticeTitle);
            return;
        }
    }

    // AddQuestion can report Duplicate on its own as well, and then the same message is shown.
    switch (AddQuestion(questions, question, bmp).outcome) {
        case AddOutcome::Added:
            Seam().Notice(QStringLiteral("添加成功!"), kNoticeTitle);
            return;
        case AddOutcome::Duplicate:
            Seam().Notice(kDuplicateMessage, kNoticeTitle);
            return;
        case AddOutcome::Failed:
            Seam().Notice(kAddFailedMessage, kNoticeTitle);
            return;
    }
}

// ---- Elsewhere ----

void CExamPaper::OnImportBank() {
    // The list no longer shows the bank once an import has renumbered it.
    CImportExam::ChooseAndImport(this, [this] { OnClearList(); });
}

void CExamPaper::OnOpenTemplate() {
    // The template is looked for in the working folder, which main made the data folder.
    Seam().OpenWithShell(QDir::current().absoluteFilePath(QStringLiteral("questions.xls")));
}

void CExamPaper::OnSettings() {
    GoToScreen(this, ScreenId::Settings);
}

void CExamPaper::OnBack() {
    GoToScreen(this, ScreenId::Admin);
}

void CExamPaper::OnExit() {
    OnExitProgram();
}

void CExamPaper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The watermark is drawn at a fixed place near the lower right of the fixed-size screen.
    PaintPicture(painter, kWatermarkPicture, QRect(642, 500, 200, 133));
}
