#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class CAddAltNode;
}

// The node editor of the settings screen: takes the name of a tree node to
// add ("add") or the new name of the selected node ("alt").
class CAddAltNode : public QDialog {
    Q_OBJECT

public:
    explicit CAddAltNode(QWidget* parent = nullptr);
    ~CAddAltNode() override;

    // Set by the opener before exec().
    QString m_strOldName;
    QString m_strNodeMode;  // "add" or "alt"

    // Prepares the editor for its mode (called by exec() as well).
    void Prepare();
    // The name saved; valid once the editor ended with Accepted.
    QString NodeName() const { return m_nodeName; }

    int exec() override;

private slots:
    void OnSaveNode();

private:
    std::unique_ptr<Ui::CAddAltNode> m_ui;
    QString m_nodeName;
    int m_newNameTop = 0;  // where the form puts the new name
};
