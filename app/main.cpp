#include "app/Display.h"
#include "licence/UnitmainLizenz.h"
#include "practice/UnitMainQuorbel.h"
#include "widgets/Application.h"

#include <cstdio>

int main(int, char **argv)
{
    if (!haveDisplay()) {
        std::fputs("quorbel: kein Bildschirm gefunden (DISPLAY ist nicht gesetzt).\n", stderr);
        return 1;
    }

    // The program takes no options, Qt's own included: only the name is passed on.
    static int argc = 1;
    static char *args[] = { argv[0], nullptr };
    Application application(argc, args);
    // The id of the installed desktop entry, so that a desktop can match the
    // window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quorbel.Quorbel"));

    TForm1 form1;
    Form1 = &form1;

    TFormLizenz formLizenz;
    FormLizenz = &formLizenz;

    form1.show();
    return application.exec();
}
