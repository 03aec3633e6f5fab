#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class CVariouSet;
}

// Depth of a tree node counted up to and including the root (root 1,
// department 2, job 3).
int NodeDepth(const QTreeWidgetItem* node);

// The settings screen: the organisation tree (departments and jobs), the
// subjects, and the four objects.
class CVariouSet : public QDialog {
    Q_OBJECT

public:
    explicit CVariouSet(QWidget* parent = nullptr);
    ~CVariouSet() override;

private slots:
    void OnTreeRightClick(const QPoint& position);
    void OnAddNode();
    void OnRenameNode();
    void OnDeleteNode();
    void OnSaveTree();
    void OnAddSubject();
    void OnClearSubjects();
    void OnDeleteSubject();
    void OnSaveObjects();
    void OnBack();
    void OnBackToBank();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSubjects();
    void ShowObjects(const std::array<QString, 4>& objects);

    std::unique_ptr<Ui::CVariouSet> m_ui;
    QMenu* m_nodeMenu = nullptr;  // owned by this screen
    QAction* m_addAction = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_deleteAction = nullptr;
};
