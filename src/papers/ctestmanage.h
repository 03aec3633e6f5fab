#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QMenu;

namespace Ui {
class CTestManage;
}

// Paper management: every paper of questions.mdb, the draw rules of one,
// deleting papers, and the ways to composition and to the printed paper.
class CTestManage : public QDialog {
    Q_OBJECT

public:
    explicit CTestManage(QWidget* parent = nullptr);
    ~CTestManage() override;

private slots:
    void OnPaperDetails();
    void OnDeletePaper();
    void OnClearDetails();
    void OnComposePaper();
    void OnExportPaper();
    void OnBack();
    void OnExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadPaperList();
    // Pops the menu up at a list position: greyed when no row is there.
    void OnPaperMenu(int row, const QPoint& globalPos);
    // The first selected row; -1 when none is selected.
    int FirstSelectedRow() const;
    // 序号 of the first selected row; 0 when none is selected.
    int SelectedNumber() const;
    // 试卷名称 of the first selected row; empty when none is selected.
    QString SelectedPaperName() const;
    void ShowDetailCaptions(bool shown);
    // The three detail texts, for the eye and for a screen reader.
    void ShowDetails(const std::array<QString, 3>& texts);

    std::unique_ptr<Ui::CTestManage> m_ui;
    QMenu* m_menu;
    QAction* m_detailsAction;
    QAction* m_deleteAction;
};
