/*
 * Hangs a one-shot event filter on a label that enlarges it to its size hint at the first Show
 * event and then deletes itself.
 */
#include "CaptionFit.h"

#include <QEvent>
#include <QLabel>

namespace {

class FirstShowGrowth : public QObject {
public:
    explicit FirstShowGrowth(QLabel *label)
        : QObject(label)
        , m_label(label)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            m_label->resize(m_label->size().expandedTo(m_label->sizeHint()));
            m_label->removeEventFilter(this);
            // Deferred, because this object is still running its own event handler.
            deleteLater();
        }
        return false;
    }

private:
    QLabel *m_label;
};

} // namespace

void growToCaptionWhenShown(QLabel *label)
{
    new FirstShowGrowth(label);
}
