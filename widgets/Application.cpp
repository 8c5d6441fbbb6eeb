#include "Application.h"

#include "AccessibleWidgets.h"
#include "Announcer.h"
#include "ErrorBox.h"
#include "ShippedFonts.h"

#include <QFont>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationVersion(QStringLiteral(QUORBEL_VERSION));
    installFontSubstitutes();
    installAccessibleInterfaces();
    installAnnouncer();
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
    loadShippedFonts();
    // Liberation Sans has Arial's metrics, and MS Sans Serif is close enough to
    // it at these sizes. LA8 only draws the dot and the equals sign, in places
    // cut for a narrow face, so it takes the narrow cut.
    const QStringList sans { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") };
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(
        QStringLiteral("LA8"), QStringList { QStringLiteral("Liberation Sans Narrow") } + sans);
}
