#include "WindowPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget *window, QSize outerSize)
        : QObject(window)
        , m_outerSize(outerSize)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QPointer<QWidget> window = static_cast<QWidget *>(watched);
            const QSize outer = m_outerSize;
            QTimer::singleShot(0, window, [window, outer] {
                const QSize frame = window->frameGeometry().size() - window->size();
                if (frame.width() > 0 || frame.height() > 0)
                    window->resize(outer - frame);
            });
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QSize m_outerSize;
};

} // namespace

void placeWindow(QWidget *window, const QRect &outer)
{
    // On X11 a position set before the first show is the frame's corner.
    window->move(outer.topLeft());
    window->resize(outer.size());
    new FirstShowWatcher(window, outer.size());
}
