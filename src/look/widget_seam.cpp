#include "widget_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "look.h"
#include "mymsgdlg.h"

namespace {

// Boxes belong to the screen in front, so they appear over it.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

// A round sign of 36 pixels with a white letter.
QPixmap Sign(const QString& letter, const QColor& colour, qreal ratio) {
    const int side = 36;
    QPixmap sign(QSize(side, side) * ratio);
    sign.setDevicePixelRatio(ratio);
    sign.fill(Qt::transparent);
    QPainter painter(&sign);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    QFont font = QApplication::font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, letter);
    return sign;
}

// Room beyond the measured text for rounding at fractional pixel ratios.
constexpr int kBoxTextSlack = 6;

}  // namespace

int WidthForWholeTitle(const QWidget* window, const QString& title) {
    // Window managers draw captions in a larger, bolder face than the
    // program's and put up to three buttons and an icon beside them.
    QFont caption = window->font();
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * 1.2);
    return QFontMetrics(caption).horizontalAdvance(title) + 170;
}

QString WrapForBox(const QString& text, const QFont& font, int maxWidth, int* widest) {
    QStringList lines;
    qreal wide = 0;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        // Breaks where the language allows, and inside a long path or number
        // where nothing else would fit.
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(maxWidth);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // A blank where the line breaks is not part of either line.
            while (part.size() > 1 && part.back().isSpace() && part.back() != QLatin1Char('\t')) {
                part.chop(1);
            }
            lines << part;
            wide = std::max(wide, QFontMetricsF(font).size(Qt::TextExpandTabs, part).width());
        }
        layout.endLayout();
    }
    if (widest) {
        *widest = static_cast<int>(std::ceil(wide));
    }
    return lines.join(QLatin1Char('\n'));
}

int BoxTextWidthLimit(const QWidget* box) {
    // About thirty Chinese characters, and never wider than a third of the
    // screen the box stands on.
    int limit = QFontMetrics(box->font()).horizontalAdvance(QChar(0x4E2D)) * 30;
    if (const QScreen* screen = box->screen()) {
        limit = std::min(limit, std::max(240, screen->availableGeometry().width() / 3));
    }
    return limit;
}

void ApplyBoxLook(QMessageBox* box, bool question) {
    box->setIconPixmap(Sign(question ? QStringLiteral("?") : QStringLiteral("i"), kAccentColour,
                            box->devicePixelRatioF()));
    box->setStyleSheet(
        QStringLiteral("QMessageBox { background: white; }"
                       "QPushButton { min-width: 72px; padding: 4px 12px; }"));
    // The text is laid out here, line by line, so that the box takes the
    // width of its longest line whatever the platform's own sizing does; a
    // text is never read as markup.
    box->setTextFormat(Qt::PlainText);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFont font = label ? label->font() : box->font();
    int widest = 0;
    box->setText(WrapForBox(box->text(), font, BoxTextWidthLimit(box), &widest));
    if (label) {
        label->setWordWrap(false);
        label->setMinimumWidth(
            std::max(widest + kBoxTextSlack, WidthForWholeTitle(box, box->windowTitle()) - 90));
    }
}
WidgetSeam::WidgetSeam(std::function<void()> beforeEnd) : m_beforeEnd(std::move(beforeEnd)) {}

void WidgetSeam::Notice(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, Owner());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    ApplyBoxLook(&box, false);
    box.exec();
}

bool WidgetSeam::AskYesNo(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, Owner());
    ApplyBoxLook(&box, true);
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

bool WidgetSeam::OpenWithShell(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener starts even when no program handles the type, so
    // the handler is asked for first; without the query tool the opener decides.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QMimeDatabase().mimeTypeForFile(path).name()});
    if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit &&
        query.exitCode() == 0 && query.readAllStandardOutput().trimmed().isEmpty()) {
        return false;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WidgetSeam::EndProgram(int exitCode) {
    if (m_beforeEnd) {
        m_beforeEnd();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
