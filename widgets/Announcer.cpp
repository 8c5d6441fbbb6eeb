// What the systems share for screen readers: the focus that carries a text.
// What differs between them stands in Announcer_unix.cpp and
// Announcer_win.cpp.

#include "Announcer.h"

#include <QAccessible>
#include <QWidget>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// Orca 48 keeps the description it last read of a control for up to two
// seconds, whatever the control says meanwhile, and reads that one when the
// focus arrives: an empty one, or an old one. So the control that takes the
// focus carries no description at all, and the text is announced once the
// focus is there; a screen reader says the focus first. UI Automation's
// notification comes after the focus there too.
void focusSaying(QWidget *control, const QString &text)
{
    control->setAccessibleDescription(QString());
    control->setFocus();
    QAccessibleAnnouncementEvent event(control, text);
    QAccessible::updateAccessibility(&event);
}

#else

// Without announcements, what a screen reader says as the focus arrives is
// the control's name and the description it has then, on Linux and on
// Windows alike: so that is where the text goes.
void focusSaying(QWidget *control, const QString &text)
{
    control->setAccessibleDescription(text);
    control->setFocus();
}

#endif
