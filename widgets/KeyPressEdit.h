#pragma once

#include <QLineEdit>

// A line edit that offers each typed character to a handler before taking it.
// Enter and Return arrive as the carriage return, QChar(13). A handler that
// sets the character to QChar() keeps the box from handling that key.
class KeyPressEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit KeyPressEdit(QWidget *parent = nullptr);

signals:
    void keyPress(QChar &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
