/*
 * Qt asks a factory for an object's accessible interface; the one here answers for picture boxes
 * and clickable labels and declines the rest. A picture box gets only a role, a label also a
 * fallback name and a queued press action.
 */
#include "AccessibleWidgets.h"

#include "ClickableLabel.h"
#include "PictureBox.h"

#include <QAccessibleWidget>

namespace {

class AccessiblePictureBox : public QAccessibleWidget {
public:
    explicit AccessiblePictureBox(PictureBox *box)
        : QAccessibleWidget(box, QAccessible::Graphic)
    {
    }
};

class AccessibleClickableLabel : public QAccessibleWidget {
public:
    explicit AccessibleClickableLabel(ClickableLabel *label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins; without one, the link is called by its text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        // Whatever is added here needs its own branch in doAction(), which hands other names to
        // the base class.
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // The click may open a modal dialog; a screen reader waits for the
        // action's reply, so the click comes from the event loop, as a
        // button's animated click does.
        QMetaObject::invokeMethod(label(), &ClickableLabel::click, Qt::QueuedConnection);
    }

private:
    // The constructor takes only a ClickableLabel, so the cast holds.
    ClickableLabel *label() const { return static_cast<ClickableLabel *>(widget()); }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String("PictureBox"))
        if (auto *box = qobject_cast<PictureBox *>(object))
            return new AccessiblePictureBox(box);
    if (className == QLatin1String("ClickableLabel"))
        if (auto *label = qobject_cast<ClickableLabel *>(object))
            return new AccessibleClickableLabel(label);
    // Null lets Qt try other factories, then the superclass's name, so subclasses of both widgets
    // are matched too.
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    QAccessible::installFactory(interfaceFor);
}
