// The program as it runs, with its draw of exercises started from the number
// given as its only argument: a test that follows it meets the same
// exercises, repeats included, on every run.

#include "licence/UnitmainLizenz.h"
#include "practice/UnitMainQuorbel.h"
#include "widgets/Application.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: seeded_quorbel START-VALUE\n", stderr);
        return 2;
    }
    UnitMainQuorbel::zufall_festlegen(std::uint32_t(std::strtoul(argv[1], nullptr, 10)));

    // Named as the program is, which is how a screen reader and the tests
    // know it.
    static int qtArgc = 1;
    static char name[] = "quorbel";
    static char *args[] = { name, nullptr };
    Application application(qtArgc, args);
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quorbel.Quorbel"));

    TForm1 form1;
    Form1 = &form1;
    TFormLizenz formLizenz;
    FormLizenz = &formLizenz;

    form1.show();
    return application.exec();
}
