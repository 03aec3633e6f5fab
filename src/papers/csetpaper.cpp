/*
 * Drives a paper-setting dialog with three question-type groups. In each group the user picks a
 * difficulty, points and count, then accepts the entry into that group's display text. Bank
 * queries and all rules live in free functions; this code only opens a questions connection per
 * action and moves their results into widgets. m_displays holds the stored form of each group's
 * text, and m_bMultiPending marks a multi-subject paper with sections saved but not finished.
 * Changing the name, the mode or the options clears the later steps through ResetAll.
 */
#include "csetpaper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPalette>
#include <QRegularExpressionValidator>

#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "papers/paper_composition.h"
#include "papers/paper_display.h"
#include "records/subjects.h"
#include "records/vocabulary.h"
#include "ui_csetpaper.h"

namespace {

// A read-only edit gets a fixed grey base. Otherwise the edit takes the application palette's
// base, undoing an earlier grey.
void MarkReadOnly(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? QColor(236, 239, 243)
                                              : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
}

// Only the shown copy gets real newlines; m_displays keeps kDisplayLineBreak for TotalsOf and
// AcceptEntry.
QString ShownText(const QString& display) {
    QString shown = display;
    return shown.replace(kDisplayLineBreak, QStringLiteral("\n"));
}

}  // namespace

CSetPaper::CSetPaper(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSetPaper>()), m_strMode(kModeSingleSubject) {
    m_ui->setupUi(this);
    // Fixed at the size the form was designed with.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    // A group's index g is also its index into m_displays and kQuestionTypes, so this order must
    // match theirs.
    m_groups = {{
        {m_ui->singleDifficultyComboBox, m_ui->singlePointsEdit, m_ui->singleCountEdit,
         m_ui->singleAvailableEdit, m_ui->singleEntryPointsEdit, m_ui->singleGroupPointsEdit,
         m_ui->singleAcceptButton, m_ui->singleClearEntryButton, m_ui->singleGroupCountLabel,
         m_ui->singleGroupCountEdit, m_ui->singleClearDisplayButton, m_ui->singleDisplayEdit},
        {m_ui->judgeDifficultyComboBox, m_ui->judgePointsEdit, m_ui->judgeCountEdit,
         m_ui->judgeAvailableEdit, m_ui->judgeEntryPointsEdit, m_ui->judgeGroupPointsEdit,
         m_ui->judgeAcceptButton, m_ui->judgeClearEntryButton, m_ui->judgeGroupCountLabel,
         m_ui->judgeGroupCountEdit, m_ui->judgeClearDisplayButton, m_ui->judgeDisplayEdit},
        {m_ui->multiDifficultyComboBox, m_ui->multiPointsEdit, m_ui->multiCountEdit,
         m_ui->multiAvailableEdit, m_ui->multiEntryPointsEdit, m_ui->multiGroupPointsEdit,
         m_ui->multiAcceptButton, m_ui->multiClearEntryButton, m_ui->multiGroupCountLabel,
         m_ui->multiGroupCountEdit, m_ui->multiClearDisplayButton, m_ui->multiDisplayEdit},
    }};

    // Boxes the program fills are told apart from those the user types in.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->isReadOnly()) {
            MarkReadOnly(edit, true);
        }
    }

    m_ui->modeSingleRadioButton->setChecked(true);
    {
        CADOConn questions;
        // The connection lives only in this block. If it fails, the subject list stays empty.
        if (ConnectOrSay(questions, kQuestionsDb)) {
            m_ui->subjectComboBox->addItems(ReadSubjectNames(questions));
        }
    }
    // No subject is preselected, so the user must choose one.
    m_ui->subjectComboBox->setCurrentIndex(-1);
    m_ui->objectComboBox->addItems(ReadObjects(4));
    m_ui->objectComboBox->setCurrentIndex(-1);
    m_ui->finishMultiButton->hide();
    SetAccentButton(m_ui->saveButton);

    const QRegularExpression pointsPattern(kPointsInputPattern);
    const QRegularExpression countPattern(kCountInputPattern);
    for (int g = 0; g < 3; ++g) {
        Group& group = m_groups[g];
        group.difficulty->setCurrentIndex(-1);
        // Each validator has its edit as parent and goes with it.
        group.points->setValidator(new QRegularExpressionValidator(pointsPattern, group.points));
        group.count->setValidator(new QRegularExpressionValidator(countPattern, group.count));
        group.groupCountLabel->hide();
        group.groupCount->hide();
        group.clearDisplay->hide();
        // activated and textEdited fire only on user action, so the program's own
        // setCurrentIndex(-1) and setText calls never re-enter these handlers. g is captured by
        // value so each lambda keeps its own group.
        connect(group.difficulty, &QComboBox::activated, this,
                [this, g] { OnDifficultyChange(g); });
        connect(group.points, &QLineEdit::textEdited, this, [this, g] { OnPointsChange(g); });
        connect(group.count, &QLineEdit::textEdited, this, [this, g] { OnCountChange(g); });
        connect(group.accept, &QPushButton::clicked, this, [this, g] { OnAcceptEntry(g); });
        connect(group.clearEntry, &QPushButton::clicked, this, [this, g] { OnClearEntry(g); });
        connect(group.clearDisplay, &QPushButton::clicked, this, [this, g] { OnClearDisplay(g); });
    }

    connect(m_ui->modeSingleRadioButton, &QRadioButton::clicked, this, &CSetPaper::OnModeSingle);
    connect(m_ui->modeMultiRadioButton, &QRadioButton::clicked, this, &CSetPaper::OnModeMulti);
    connect(m_ui->modeAllRadioButton, &QRadioButton::clicked, this, &CSetPaper::OnModeAll);
    connect(m_ui->paperNameEdit, &QLineEdit::textEdited, this, &CSetPaper::OnNameChange);
    connect(m_ui->subjectComboBox, &QComboBox::activated, this, &CSetPaper::OnSubjectChange);
    connect(m_ui->objectComboBox, &QComboBox::activated, this, &CSetPaper::OnObjectChange);
    connect(m_ui->clearOptionsButton, &QPushButton::clicked, this, &CSetPaper::OnClearOptions);
    connect(m_ui->showTotalsButton, &QPushButton::clicked, this, &CSetPaper::OnShowTotals);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CSetPaper::OnSavePaper);
    connect(m_ui->finishMultiButton, &QPushButton::clicked, this, &CSetPaper::OnFinishMulti);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CSetPaper::OnBack);
}

CSetPaper::~CSetPaper() = default;

// ---- Mode, name and options ----

void CSetPaper::OnModeSingle() {
    // ResetAll runs even when the button ends up unchecked.
    if (m_ui->modeSingleRadioButton->isChecked()) {
        m_ui->subjectComboBox->setEnabled(true);
        m_strMode = kModeSingleSubject;
    }
    ResetAll();
}

void CSetPaper::OnModeMulti() {
    if (m_ui->modeMultiRadioButton->isChecked()) {
        m_ui->subjectComboBox->setEnabled(true);
        m_strMode = kModeMultiSubject;
    }
    ResetAll();
    // Runs after the reset so that points fixed by earlier sections of the same paper are filled
    // in and locked again.
    PrefillPoints();
}

void CSetPaper::OnModeAll() {
    if (m_ui->modeAllRadioButton->isChecked()) {
        // In all-subjects mode there is no subject to choose, so the box is emptied and disabled.
        m_ui->subjectComboBox->setCurrentIndex(-1);
        m_ui->subjectComboBox->setEnabled(false);
        m_strMode = kModeAllSubjects;
    }
    ResetAll();
}

// Leaves the mode, the paper name and m_bMultiPending as they are. OnClearDisplay also unlocks and
// empties each group's points.
void CSetPaper::ResetAll() {
    m_ui->subjectComboBox->setCurrentIndex(-1);
    m_ui->objectComboBox->setCurrentIndex(-1);
    for (int g = 0; g < 3; ++g) {
        OnClearEntry(g);
        OnClearDisplay(g);
    }
    m_ui->finishMultiButton->hide();
}

void CSetPaper::ClearNameSteps() {
    if (m_strMode == kModeMultiSubject) {
        for (int g = 0; g < 3; ++g) {
            m_groups[g].points->clear();
            SetPointsLocked(g, false);
        }
    }
    // Re-enables the subject box, which an accepted entry disables.
    m_ui->subjectComboBox->setEnabled(m_strMode != kModeAllSubjects);
    m_ui->totalCountEdit->clear();
    m_ui->fullScoreEdit->clear();
    ResetAll();
}

void CSetPaper::OnNameChange() {
    ClearNameSteps();
}

void CSetPaper::OnClearOptions() {
    // clear does not emit textEdited, so ClearNameSteps is called explicitly below.
    m_ui->paperNameEdit->clear();
    // Boxes the program fills are told apart from those the user types in.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->isReadOnly()) {
            MarkReadOnly(edit, true);
        }
    }

    m_ui->modeSingleRadioButton->setChecked(true);
    m_strMode = kModeSingleSubject;
    ClearNameSteps();
}

// ---- Subject, object, difficulty: what the bank offers ----

void CSetPaper::UpdateAvailable(int group) {
    Group& g = m_groups[group];
    // With no difficulty chosen there is nothing to count.
    if (g.difficulty->currentIndex() < 0) {
        return;
    }
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    // Counts bank questions for this group's type under the current mode, subject, object and
    // difficulty. OnObjectChange opens a connection for each of the three groups.
    g.available->setText(CountAvailable(
        questions, m_strMode, kQuestionTypes[group], m_ui->subjectComboBox->currentText(),
        m_ui->objectComboBox->currentText(), g.difficulty->currentText()));
}

void CSetPaper::OnDifficultyChange(int group) {
    UpdateAvailable(group);
}

void CSetPaper::OnObjectChange() {
    for (int g = 0; g < 3; ++g) {
        UpdateAvailable(g);
    }
}

void CSetPaper::OnSubjectChange() {
    for (int g = 0; g < 3; ++g) {
        UpdateAvailable(g);
    }
    const QString name = m_ui->paperNameEdit->text();
    // Only a multi-subject paper with a name has points to prefill and subjects already composed.
    if (m_strMode != kModeMultiSubject || name.isEmpty()) {
        return;
    }
    PrefillPoints();
    CADOConn questions;
    if (ConnectOrSay(questions, kQuestionsDb) &&
        SubjectComposed(questions, name, m_ui->subjectComboBox->currentText(), m_bMultiPending)) {
        Seam().Notice(kSubjectComposedText, kNoticeTitle);
    }
}

void CSetPaper::PrefillPoints() {
    const QString name = m_ui->paperNameEdit->text();
    if (name.isEmpty()) {
        return;
    }
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    // Calls the free function, not this member. Only groups it marks locked get points and become
    // read-only; the others are untouched.
    const PointsPrefill prefill = ::PrefillPoints(questions, name, m_bMultiPending);
    for (int g = 0; g < 3; ++g) {
        if (prefill.locked[g]) {
            m_groups[g].points->setText(prefill.points[g]);
            SetPointsLocked(g, true);
        }
    }
    if (!prefill.warning.isEmpty()) {
        Seam().Notice(prefill.warning, kNoticeTitle);
    }
}

// ---- One group's entry ----

void CSetPaper::SetPointsLocked(int group, bool locked) {
    MarkReadOnly(m_groups[group].points, locked);
}

void CSetPaper::OnPointsChange(int group) {
    Group& g = m_groups[group];
    const PointsEdit edit = EditPoints(g.points->text(), g.count->text());
    // Writing back only a changed text keeps the cursor where the user is typing.
    if (edit.text != g.points->text()) {
        g.points->setText(edit.text);
    }
    if (edit.hasEntryPoints) {
        g.entryPoints->setText(edit.entryPoints);
    }
}

void CSetPaper::OnCountChange(int group) {
    Group& g = m_groups[group];
    // A warning is shown, but the typed count stays in the box.
    const CountEdit edit = EditCount(g.count->text(), g.available->text(), g.points->text());
    if (!edit.warning.isEmpty()) {
        Seam().Notice(edit.warning, kNoticeTitle);
    }
    if (edit.hasEntryPoints) {
        g.entryPoints->setText(edit.entryPoints);
    }
}

void CSetPaper::SetDisplay(int group, const QString& display) {
    Group& g = m_groups[group];
    m_displays[group] = display;
    g.display->setPlainText(ShownText(display));
    // An empty display clears the group totals instead of computing them.
    if (display.isEmpty()) {
        g.groupCount->clear();
        g.groupPoints->clear();
        return;
    }
    const GroupTotals totals = TotalsOf(display);
    g.groupCount->setText(QString::number(totals.count));
    g.groupPoints->setText(totals.points);
}

void CSetPaper::OnAcceptEntry(int group) {
    Group& g = m_groups[group];
    const EntryInputs inputs{m_strMode,
                             m_ui->subjectComboBox->currentText(),
                             m_ui->objectComboBox->currentText(),
                             g.difficulty->currentText(),
                             g.points->text(),
                             g.count->text()};
    // AcceptEntry merges the inputs into the group's existing display text, or refuses with a
    // message.
    const DisplayChange change = AcceptEntry(m_displays[group], inputs);
    if (!change.Ok()) {
        Seam().Notice(change.refusal, kNoticeTitle);
        // A refused merge still ends the entry; a refused first entry or
        // missing data leaves the inputs for mending.
        const bool merge = !m_displays[group].isEmpty() && (change.refusal == kOtherSubjectText ||
                                                            change.refusal == kSameDifficultyText);
        if (!merge) {
            return;
        }
    } else {
        SetDisplay(group, change.display);
    }
    // Disabling the subject box holds later entries to the subject just used, until a reset or
    // save enables it again.
    m_ui->subjectComboBox->setEnabled(false);
    SetPointsLocked(group, true);
    g.count->clear();
    g.available->clear();
    g.entryPoints->clear();
    g.difficulty->setCurrentIndex(-1);
    g.clearDisplay->show();
    g.groupCount->show();
    g.groupCountLabel->show();
}

void CSetPaper::OnClearEntry(int group) {
    Group& g = m_groups[group];
    // Locked points survive; only OnClearDisplay unlocks them.
    if (!g.points->isReadOnly()) {
        g.points->clear();
    }
    g.count->clear();
    g.available->clear();
    g.entryPoints->clear();
    g.difficulty->setCurrentIndex(-1);
}

void CSetPaper::OnClearDisplay(int group) {
    Group& g = m_groups[group];
    // Also clears the group's count and points totals through SetDisplay.
    SetDisplay(group, QString());
    SetPointsLocked(group, false);
    g.points->clear();
    g.groupCount->hide();
    g.groupCountLabel->hide();
    g.clearDisplay->hide();
}

// ---- Totals, saving, completing ----

void CSetPaper::OnShowTotals() {
    // Sums all three groups' displays for the paper's question count and full score.
    const PaperTotals totals = TotalsOf(m_displays);
    m_ui->totalCountEdit->setText(QString::number(totals.count));
    m_ui->fullScoreEdit->setText(totals.fullScore);
}

void CSetPaper::EndMultiComposition() {
    m_ui->paperNameEdit->setEnabled(true);
    m_ui->paperNameEdit->clear();
    m_ui->clearOptionsButton->show();
    // Gives back the name and options that a saved section took away, and allows leaving again.
    m_bMultiPending = false;
}

void CSetPaper::OnSavePaper() {
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    const SaveInputs inputs{m_ui->paperNameEdit->text(), m_strMode,
                            m_ui->subjectComboBox->currentText(), m_displays, m_bMultiPending};
    const SaveResult result = SavePaper(questions, inputs, Now());
    // Refused and Failed keep every input, so the user can mend and retry.
    switch (result.outcome) {
        case SaveOutcome::Refused:
        case SaveOutcome::Failed:
            return;
        case SaveOutcome::FirstDeclined:
        case SaveOutcome::MultiAbandoned:
            ResetAll();
            m_ui->subjectComboBox->setEnabled(true);
            EndMultiComposition();
            return;
        case SaveOutcome::Saved:
            // clear emits no textEdited, so the steps are not reset twice.
            m_ui->paperNameEdit->clear();
            break;
        case SaveOutcome::SectionSaved:
            m_bMultiPending = true;
            m_ui->paperNameEdit->setEnabled(false);
            m_ui->clearOptionsButton->hide();
            // The first section reports 1 and keeps the finish button hidden; from the second
            // section on, finishing is offered.
            if (result.section > 1) {
                m_ui->finishMultiButton->show();
            }
            break;
    }
    for (int g = 0; g < 3; ++g) {
        OnClearDisplay(g);
    }
    m_ui->subjectComboBox->setCurrentIndex(-1);
    m_ui->objectComboBox->setCurrentIndex(-1);
    // The displays are emptied, so the subject may be chosen again, except in all-subjects mode.
    m_ui->subjectComboBox->setEnabled(m_strMode != kModeAllSubjects);
}

void CSetPaper::OnFinishMulti() {
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    QStringList messages;
    const bool finished =
        FinishMultiSubject(questions, m_ui->paperNameEdit->text(), Now(), &messages);
    // Every message is shown, even when finishing fails.
    for (const QString& message : messages) {
        Seam().Notice(message, kNoticeTitle);
    }
    if (!finished) {
        return;
    }
    m_ui->subjectComboBox->setCurrentIndex(-1);
    m_ui->objectComboBox->setCurrentIndex(-1);
    m_ui->finishMultiButton->hide();
    EndMultiComposition();
}

void CSetPaper::OnBack() {
    // Leaving is refused while a multi-subject paper has unfinished sections.
    if (m_bMultiPending) {
        Seam().Notice(kMultiUnfinishedText, kNoticeTitle);
        return;
    }
    // Set before navigating, so a close that reaches this dialog later does not run OnBack again.
    m_leaving = true;
    GoToScreen(this, ScreenId::PaperManagement);
}

void CSetPaper::closeEvent(QCloseEvent* event) {
    // The close box is "返回", refused as well while a paper is under way.
    event->ignore();
    // The close is always ignored; a close before leaving is handled as a press of the back
    // button.
    if (!m_leaving) {
        OnBack();
    }
}

void CSetPaper::paintEvent(QPaintEvent*) {
    // The fixed rectangle relies on the dialog's fixed size.
    QPainter painter(this);
    // In the one free place of the bottom row, between totals and buttons.
    PaintPicture(painter, kWatermarkPicture, QRect(346, 604, 132, 88));
}
