#include "Application.h"

#include "ErrorBox.h"

#include <QFont>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installFontSubstitutes();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorBox::reportCurrentException();
        return false;
    }
}

void installFontSubstitutes()
{
    // Liberation Sans has Arial's metrics; MS Sans Serif is close enough to it
    // at these sizes, and LA8 only draws the dot and the equals sign.
    const QStringList sans { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") };
    for (const char *family : { "MS Sans Serif", "Arial", "LA8" })
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
}
