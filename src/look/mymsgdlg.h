#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <memory>

namespace Ui {
class CMyMsgDlg;
}

// The self-closing message box: shows a message and counts the seconds down
// once a second; closes by itself when "00" is shown, or at once on "确定".
class CMyMsgDlg : public QDialog {
    Q_OBJECT

public:
    explicit CMyMsgDlg(QWidget* parent = nullptr);
    ~CMyMsgDlg() override;

    // Set by the caller before the box opens.
    int m_nSeconds = 0;
    QString m_strText;
    QString m_strCaption;

    // The one-second timer (timer 1); exposed so a caller can inspect it.
    QTimer* Timer() { return &m_timer; }

public slots:
    // One tick of the timer: count down, show "%02d", close at 0.
    void OnTimer();
    void OnOK();

protected:
    void setVisible(bool visible) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::CMyMsgDlg> m_ui;
    QTimer m_timer;
    bool m_opened = false;
};
