/*
 * A dialog that takes a tree node name. The opener sets the mode and the old name, then exec()
 * runs Prepare to show the title and fields of that mode. Save cleans the typed name and closes
 * with Accepted only when NodeNameRefusal returns empty text. The cleaned name is read back
 * through NodeName.
 */
#include "bank/caddaltnode.h"

#include "bank/bank_settings.h"
#include "data/message_seam.h"
#include "data/settings_file.h"
#include "ui_caddaltnode.h"

CAddAltNode::CAddAltNode(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAddAltNode>()) {
    m_ui->setupUi(this);
    setFixedSize(size());
    // The form's place for the new name is kept before Prepare can move it, so a later rename
    // restores it.
    m_newNameTop = m_ui->newNameEdit->y();
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CAddAltNode::OnSaveNode);
    // Cancelling changes nothing.
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CAddAltNode::reject);
}

CAddAltNode::~CAddAltNode() = default;

void CAddAltNode::Prepare() {
    // Any mode other than "alt" is handled as add.
    const bool rename = m_strNodeMode == QLatin1String("alt");
    m_ui->addTitleLabel->setVisible(!rename);
    m_ui->altTitleLabel->setVisible(rename);
    m_ui->oldNameLabel->setVisible(rename);
    m_ui->oldNameEdit->setVisible(rename);
    m_ui->oldNameEdit->setText(rename ? m_strOldName : QString());
    m_ui->newNameLabel->setText(rename ? QStringLiteral("修改为：") : QStringLiteral("节点名："));
    // Without the old name the new one takes its row.
    const int top = rename ? m_newNameTop : m_ui->oldNameEdit->y();
    m_ui->newNameLabel->move(m_ui->newNameLabel->x(), top);
    m_ui->newNameEdit->move(m_ui->newNameEdit->x(), top);
    m_ui->newNameEdit->setFocus();
}

int CAddAltNode::exec() {
    Prepare();
    return QDialog::exec();
}

void CAddAltNode::OnSaveNode() {
    const QString name = CleanName(m_ui->newNameEdit->text());
    const QString refusal = NodeNameRefusal(name);
    if (!refusal.isEmpty()) {
        Seam().Notice(refusal, kNoticeTitle);
        return;  // the editor stays open
    }
    m_nodeName = name;
    accept();
}
