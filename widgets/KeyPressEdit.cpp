/*
 * Passes a key's first character by reference to the signal's handler before the line edit acts on
 * it.
 */
#include "KeyPressEdit.h"

#include <QKeyEvent>

KeyPressEdit::KeyPressEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void KeyPressEdit::keyPressEvent(QKeyEvent *event)
{
    QChar key;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (!event->text().isEmpty())
        key = event->text().front();

    // Keys without text, such as Shift, skip the signal.
    if (!key.isNull()) {
        // Needs a direct connection, so that the handler's change is in key before the next test.
        emit keyPress(key);
        if (key.isNull()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
