#pragma once

#include <QTextEdit>

// A read-only pop-up box that shows a whole text and hides itself as soon as
// the mouse pointer leaves it.
class CReadEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit CReadEdit(QWidget* parent = nullptr);

protected:
    void leaveEvent(QEvent* event) override;
};
