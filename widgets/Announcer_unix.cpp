// Announcements on Linux: Qt 6.8's announcement event, which reaches the
// screen readers through AT-SPI, or before it a notification that stands in
// for it.

#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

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
// is a notification that comes into view: it speaks the labels inside it and
// shows them on the braille line, and it leaves out the word "notification"
// when that lies in a status bar. So the window gets a status bar holding a
// notification holding a label, as objects that only screen readers see:
// nothing is drawn, nothing can take the focus, and the window's own controls
// stay as they are.
namespace {

// One object of that chain: a role, the object above it and at most one
// below. Each stands for a QObject of its own, whose lifetime it shares.
class Unseen : public QAccessibleObject {
public:
    Unseen(QObject *holder, QAccessible::Role role, QAccessibleInterface *above)
        : QAccessibleObject(holder)
        , kind(role)
        , above(above)
    {
    }

    QAccessibleInterface *parent() const override { return above; }
    int childCount() const override { return below ? 1 : 0; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? below : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == below ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? name : QString(); }
    QAccessible::Role role() const override { return kind; }
    // Shown, enabled and never focusable: a default state says all of that.
    QAccessible::State state() const override { return {}; }

    QString name;
    Unseen *below = nullptr;

private:
    QAccessible::Role kind;
    QAccessibleInterface *above;
};

// The status bar stands for a widget, so that the window lists it among its
// children as it lists every child widget; that widget is never shown.
class StatusBar : public Unseen {
public:
    explicit StatusBar(QWidget *holder)
        : Unseen(holder, QAccessible::StatusBar, nullptr)
    {
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
};

const QString holderName = QStringLiteral("screenReaderStatusBar");

// The label that says the window's announcements, made on the first one. The
// interfaces belong to Qt's cache, which deletes them with the objects they
// stand for, and so with the window.
Unseen *labelOf(QWidget *window)
{
    if (auto *holder = window->findChild<QWidget *>(holderName, Qt::FindDirectChildrenOnly))
        return static_cast<Unseen *>(QAccessible::queryAccessibleInterface(holder))->below->below;
    auto *holder = new QWidget(window);
    holder->setObjectName(holderName);
    holder->setFocusPolicy(Qt::NoFocus);
    holder->hide();
    auto *bar = new StatusBar(holder);
    QAccessible::registerAccessibleInterface(bar);
    auto *notice = new QObject(holder);
    bar->below = new Unseen(notice, QAccessible::Notification, bar);
    QAccessible::registerAccessibleInterface(bar->below);
    bar->below->below = new Unseen(new QObject(notice), QAccessible::StaticText, bar->below);
    QAccessible::registerAccessibleInterface(bar->below->below);
    return bar->below->below;
}

void send(QAccessibleInterface *iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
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
    Unseen *label = labelOf(speaker->window());
    label->name = text;
    // A screen reader keeps the name it read last until it hears that the
    // name changed; then the notification leaves and comes back into view.
    send(label, QAccessible::NameChanged);
    send(label->parent(), QAccessible::ObjectHide);
    send(label->parent(), QAccessible::ObjectShow);
}

#endif
