#pragma once

#include <QApplication>

// The application object: the program's version, the fonts the windows were
// designed with, our widgets' accessible interfaces, and a last line of defence
// that reports an exception instead of letting it unwind through Qt's event loop.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Maps the design fonts, where the system lacks them, to metric-compatible ones.
void installFontSubstitutes();
