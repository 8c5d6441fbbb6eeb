#include "BareWindow.h"

#include "practice/Bildkatalog.h"

#include <QApplication>

// The bare window as a program of its own, for the start-up measurement.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    auto window = makeBareWindow(Bildkatalog::pfad(Bildkatalog::startBild()));
    auto dialog = makeBareDialog();
    window->show();
    return application.exec();
}
