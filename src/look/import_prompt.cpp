#include "import_prompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "data/message_seam.h"
#include "data/sheet_reader.h"

namespace {

const char* const kBusyProperty = "kelvoImportRunning";

bool IsBusy(const QDialog* prompt) {
    return prompt->property(kBusyProperty).toBool();
}

// Enter leaves like Escape; neither, nor the close box, acts while busy.
class PromptKeys : public QObject {
public:
    explicit PromptKeys(QDialog* prompt) : QObject(prompt), m_prompt(prompt) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && IsBusy(m_prompt)) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool leave =
                key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
            if (leave) {
                if (!IsBusy(m_prompt)) {
                    m_prompt->reject();
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_prompt;
};

}  // namespace

QString ChooseImportFile(const QString& caption, const QString& baseName,
                         const QString& wrongNameText) {
    const QString path = Seam().OpenFileName(caption, ImportFileFilter());
    if (path.isEmpty()) {
        return {};
    }
    if (!IsImportFileName(path, baseName)) {
        Seam().Notice(wrongNameText, kNoticeTitle);
        return {};
    }
    return path;
}

void SetUpImportPrompt(QDialog* prompt, QWidget* notePanel, QAbstractButton* exitButton) {
    prompt->setFixedSize(prompt->size());
    notePanel->setBackgroundRole(QPalette::Base);
    // Key presses reach the focused button first; filter them everywhere.
    auto* keys = new PromptKeys(prompt);
    prompt->installEventFilter(keys);
    for (QWidget* child : prompt->findChildren<QWidget*>()) {
        child->installEventFilter(keys);
    }
    QObject::connect(exitButton, &QAbstractButton::clicked, prompt, [prompt] {
        if (!IsBusy(prompt)) {
            prompt->reject();
        }
    });
}

bool RunPromptWork(QDialog* prompt, const QString& file,
                   const std::function<void(CADOConn& conn, const WorkProgress& progress)>& work) {
    if (IsBusy(prompt)) {
        return false;
    }
    const QList<QAbstractButton*> buttons = prompt->findChildren<QAbstractButton*>();
    prompt->setProperty(kBusyProperty, true);
    for (QAbstractButton* button : buttons) {
        button->setEnabled(false);
    }
    const bool opened = RunDatabaseWork(prompt, prompt->windowTitle(), file, work);
    for (QAbstractButton* button : buttons) {
        button->setEnabled(true);
    }
    prompt->setProperty(kBusyProperty, false);
    return opened;
}
