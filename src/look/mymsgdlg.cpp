#include "mymsgdlg.h"

#include <QPalette>
#include <algorithm>

#include "widget_seam.h"

#include "ui_mymsgdlg.h"

CMyMsgDlg::CMyMsgDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CMyMsgDlg>()) {
    m_ui->setupUi(this);
    // White panel with black text behind the message; the button row keeps the
    // window's own colours.
    QPalette panel = m_ui->whitePanelFrame->palette();
    panel.setColor(QPalette::Window, Qt::white);
    panel.setColor(QPalette::WindowText, Qt::black);
    m_ui->whitePanelFrame->setPalette(panel);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CMyMsgDlg::OnTimer);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CMyMsgDlg::OnOK);
}

CMyMsgDlg::~CMyMsgDlg() = default;

void CMyMsgDlg::setVisible(bool visible) {
    // Laid out before the dialog places itself over its owner, so that it is
    // placed at the size the whole text needs.
    if (visible && !m_opened) {
        m_opened = true;
        setWindowTitle(m_strCaption);
        setMinimumWidth(std::max(minimumWidth(), WidthForWholeTitle(this, m_strCaption)));
        int widest = 0;
        m_ui->messageLabel->setText(
            WrapForBox(m_strText, m_ui->messageLabel->font(), BoxTextWidthLimit(this), &widest));
        m_ui->messageLabel->setMinimumWidth(widest + 6);
        m_ui->secondsLabel->clear();  // empty until the first tick
        adjustSize();
        m_timer.start();
    }
    QDialog::setVisible(visible);
}

void CMyMsgDlg::OnTimer() {
    --m_nSeconds;
    m_ui->secondsLabel->setText(QString::asprintf("%02d", m_nSeconds));
    if (m_nSeconds == 0) {
        m_timer.stop();
        accept();
    }
}

void CMyMsgDlg::OnOK() {
    m_timer.stop();
    accept();
}

void CMyMsgDlg::done(int result) {
    // However the box ends (button, timer, close box), its timer stops.
    m_timer.stop();
    QDialog::done(result);
}
