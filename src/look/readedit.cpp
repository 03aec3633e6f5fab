#include "readedit.h"

CReadEdit::CReadEdit(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setMouseTracking(true);
}

void CReadEdit::leaveEvent(QEvent* event) {
    // Moving onto the edit's own viewport or scroll bars is not a leave; only
    // leaving the whole box is.
    QTextEdit::leaveEvent(event);
    hide();
}
