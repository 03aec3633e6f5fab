#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class CSetPaper;
}

// Paper composition: draw rules per question type, gathered entry by entry
// into the display areas and saved as one paper row, or as one section per
// subject of a multi-subject paper. The rules themselves live in
// paper_display and paper_composition; this screen moves text between them
// and its controls.
class CSetPaper : public QDialog {
    Q_OBJECT

public:
    explicit CSetPaper(QWidget* parent = nullptr);
    ~CSetPaper() override;

private slots:
    void OnModeSingle();
    void OnModeMulti();
    void OnModeAll();
    void OnNameChange();
    void OnSubjectChange();
    void OnObjectChange();
    void OnClearOptions();
    void OnShowTotals();
    void OnSavePaper();
    void OnFinishMulti();
    void OnBack();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The controls of one question type's group.
    struct Group {
        QComboBox* difficulty;
        QLineEdit* points;
        QLineEdit* count;
        QLineEdit* available;
        QLineEdit* entryPoints;
        QLineEdit* groupPoints;
        QPushButton* accept;
        QPushButton* clearEntry;
        QLabel* groupCountLabel;
        QLineEdit* groupCount;
        QPushButton* clearDisplay;
        QPlainTextEdit* display;
    };

    void OnDifficultyChange(int group);
    void OnPointsChange(int group);
    void OnCountChange(int group);
    void OnAcceptEntry(int group);
    void OnClearEntry(int group);
    void OnClearDisplay(int group);

    void ResetAll();
    void ClearNameSteps();
    void PrefillPoints();
    void UpdateAvailable(int group);
    void SetDisplay(int group, const QString& display);
    void SetPointsLocked(int group, bool locked);
    void EndMultiComposition();

    std::unique_ptr<Ui::CSetPaper> m_ui;
    std::array<Group, 3> m_groups{};
    // The display areas' texts as the rules wrote them (line breaks CR LF).
    std::array<QString, 3> m_displays;
    QString m_strMode;
    // True from a multi-subject paper's first section until it is completed
    // or abandoned.
    bool m_bMultiPending = false;
    bool m_leaving = false;
};
