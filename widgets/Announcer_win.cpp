// Announcements on Windows: UI Automation notifications, which Qt raises from
// 6.8 on.

#include "Announcer.h"

#include <QAccessible>
#include <QWidget>

void installAnnouncer() { }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// UI Automation tells a screen reader a control's description as the focus
// arrives there, and Qt raises no event when it changes later: NVDA and
// Narrator hear of a new exercise in the focused box only by an announcement.
void announce(QWidget *speaker, const QString &text)
{
    QAccessibleAnnouncementEvent event(speaker, text);
    QAccessible::updateAccessibility(&event);
}

#else

// Qt for Windows before 6.8 passes on to UI Automation no event that a screen
// reader reads without a change of focus: not a new name, not an object that
// comes into view. Only focusSaying() is heard.
void announce(QWidget *, const QString &) { }

#endif
