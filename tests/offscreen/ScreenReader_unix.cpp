#include "ScreenReader.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QTest>

bool askAsScreenReader(QWidget *)
{
    // Qt registers with the bus by itself once it has found it.
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, waitLimit());
}
