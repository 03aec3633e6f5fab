#include "widget_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "mymsgdlg.h"

namespace {

// Boxes belong to the screen in front, so they appear over it.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

}  // namespace

WidgetSeam::WidgetSeam(std::function<void()> beforeEnd) : m_beforeEnd(std::move(beforeEnd)) {}

void WidgetSeam::Notice(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, Owner());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool WidgetSeam::AskYesNo(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    Owner());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void WidgetSeam::TimedNotice(const QString& text, const QString& title, int seconds) {
    CMyMsgDlg box;
    box.m_nSeconds = seconds;
    box.m_strText = text;
    box.m_strCaption = title;
    box.exec();
}

QString WidgetSeam::OpenFileName(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(Owner(), caption, QString(), filter);
}

QString WidgetSeam::SaveFileName(const QString& caption, const QString& suggestedName,
                                 const QString& filter) {
    return QFileDialog::getSaveFileName(Owner(), caption, suggestedName, filter);
}

void WidgetSeam::OpenWithShell(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WidgetSeam::EndProgram(int exitCode) {
    if (m_beforeEnd) {
        m_beforeEnd();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
