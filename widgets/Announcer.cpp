#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

// Qt 6.8 has announcements for screen readers; before it, a notification
// stands in for them.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// The screen readers of this time read out a new description of the focused
// control by themselves, and a control's description when it gets the focus.
// An announcement of that text would say it twice, so each control keeps the
// description that was last read out with it.
namespace {

const char heardDescription[] = "heardAccessibleDescription";

void rememberDescription(QWidget *control)
{
    control->setProperty(heardDescription, control->accessibleDescription());
}

} // namespace

void installAnnouncer()
{
    // The handler that moves the focus may set the description after it, so
    // it is read once that handler is done.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
        if (now)
            QTimer::singleShot(0, now, [now] { rememberDescription(now); });
    });
}

void announce(QWidget *speaker, const QString &text)
{
    const bool readAlready
        = text == speaker->accessibleDescription() && speaker->property(heardDescription).toString() != text;
    rememberDescription(speaker);
    if (readAlready)
        return;
    QAccessibleAnnouncementEvent event(speaker, text);
    QAccessible::updateAccessibility(&event);
}

#else

// Qt has no announcement yet. What Orca presents without a change of focus
// is a notification that comes into view, and it leaves out the word
// "notification" when that lies in a status bar. So the window gets both, as
// objects that only screen readers see: nothing is drawn, nothing can take
// the focus, and the window's own controls stay as they are.
namespace {

class StatusBar;

class Notification : public QAccessibleObject {
public:
    Notification(QObject *holder, StatusBar *bar)
        : QAccessibleObject(holder)
        , bar(bar)
    {
    }

    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? said : QString(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString said;

private:
    StatusBar *bar;
};

class StatusBar : public QAccessibleObject {
public:
    StatusBar(QObject *holder, QWidget *window)
        : QAccessibleObject(holder)
        , window(window)
    {
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(window); }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? notification : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child == notification ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }

    Notification *notification = nullptr;

private:
    QWidget *window;
};

QAccessibleInterface *Notification::parent() const
{
    return bar;
}

const QString holderName = QStringLiteral("screenReaderStatusBar");

// The window's notification, made on the first announcement. The interfaces
// belong to Qt's cache, which deletes them with the objects they stand for,
// and so with the window.
Notification *notificationOf(QWidget *window)
{
    if (QObject *holder = window->findChild<QObject *>(holderName, Qt::FindDirectChildrenOnly))
        return static_cast<StatusBar *>(QAccessible::queryAccessibleInterface(holder))->notification;
    auto *holder = new QObject(window);
    holder->setObjectName(holderName);
    auto *bar = new StatusBar(holder, window);
    QAccessible::registerAccessibleInterface(bar);
    bar->notification = new Notification(new QObject(holder), bar);
    QAccessible::registerAccessibleInterface(bar->notification);
    return bar->notification;
}

void send(Notification *notification, QAccessible::Event type)
{
    QAccessibleEvent event(notification, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installAnnouncer() { }

void announce(QWidget *speaker, const QString &text)
{
    if (!QAccessible::isActive())
        return;
    // The screen readers of this time read out by themselves what a program
    // writes into the focused box; saying it once more would say it twice.
    if (auto *box = qobject_cast<QLineEdit *>(speaker); box && box->hasFocus() && box->text() == text)
        return;
    Notification *notification = notificationOf(speaker->window());
    notification->said = text;
    // A screen reader keeps the name it read last until it hears that the
    // name changed; then the notification leaves and comes back into view.
    send(notification, QAccessible::NameChanged);
    send(notification, QAccessible::ObjectHide);
    send(notification, QAccessible::ObjectShow);
}

#endif
