#include "WindowPlacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

int fittedStart(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

// The screen's area without panels, for the screen that holds the designed
// position, or the primary one when none does.
QRect availableArea(const QRect &designed)
{
    QScreen *screen = QGuiApplication::screenAt(designed.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : designed;
}

// The client size that shows every control of the window, hidden ones too,
// as they appear in the course of a run; never more than the outer size it
// was designed with, which would need no frame at all.
QSize controlsSize(const QWidget *window, const QSize &designed)
{
    QRect controls;
    for (const QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            controls |= child->geometry();
    }
    if (controls.isNull())
        return QSize();
    return QSize(controls.right() + 1, controls.bottom() + 1).boundedTo(designed);
}

// A Wayland client cannot place its windows: the compositor does, and Qt
// reports a position that nothing on the screen follows. There only the size
// is the program's to keep, and asking for a position again and again would
// fight the compositor without ever reaching it.
bool canPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Watches one top-level window from each show until its outer frame stands
// where it belongs. A window manager reparents the window and announces its
// frame some time after the map, and not always with an event to the window,
// so the frame is looked at on every move, resize and state change and on a
// short timer as well.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget *window, const QRect &designed)
        : QObject(window)
        , m_window(window)
        , m_designed(designed)
    {
        m_poll.setInterval(pollInterval);
        connect(&m_poll, &QTimer::timeout, this, &FramePlacer::check);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // A spontaneous show is a window coming back from a minimised
            // state; the user has had the window by then.
            if (!event->spontaneous())
                start();
            break;
        case QEvent::Hide:
            stop();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (m_poll.isActive())
                QTimer::singleShot(0, this, &FramePlacer::check);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int pollInterval = 40;
    // Long enough for a window manager on a busy machine to frame the window.
    static constexpr int watchTime = 5000;
    // A frame is only corrected once it has stood still this long, so that a
    // move and a resize that arrive one after the other are seen together.
    static constexpr int stillTime = 100;
    // A frame that has stood still this long at its place is the final one.
    static constexpr int settleTime = 250;
    // How long a window manager may take to answer a correction.
    static constexpr int answerTime = 1000;
    static constexpr int maxCorrections = 6;

    void start()
    {
        m_corrections = 0;
        m_requested.reset();
        m_awaitingAnswer = false;
        m_lastFrame = QRect();
        m_watching.start();
        m_still.start();
        m_poll.start();
        check();
    }

    void stop() { m_poll.stop(); }

    void check()
    {
        QWindow *handle = m_window->windowHandle();
        if (!m_poll.isActive() || !handle || !m_window->isVisible())
            return;
        if (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
            stop();
            return;
        }
        if (m_watching.hasExpired(watchTime) || m_corrections > maxCorrections) {
            stop();
            return;
        }
        const QRect frame = handle->frameGeometry();
        if (frame != m_lastFrame) {
            m_lastFrame = frame;
            m_awaitingAnswer = false;
            m_still.restart();
            return;
        }
        // A correction works from the error it sees, so it must not be made
        // again before the window manager has answered the last one.
        if (!m_still.hasExpired(stillTime) || (m_awaitingAnswer && !m_still.hasExpired(answerTime)))
            return;

        const QPoint place
            = canPlaceWindows() ? fittedPosition(m_designed, availableArea(m_designed)) : frame.topLeft();
        const QRect target(place, m_designed.size());
        if (const std::optional<QRect> next
            = frameCorrection(target, frame, m_requested.value_or(handle->geometry()),
                  controlsSize(m_window, m_designed.size()))) {
            ++m_corrections;
            if (m_corrections <= maxCorrections) {
                m_requested = *next;
                m_awaitingAnswer = true;
                m_still.restart();
                m_window->setGeometry(*next);
            }
            return;
        }
        // Without a window manager there is no frame, and none may ever come:
        // then the watch ends only with its time.
        if (handle->frameMargins() != QMargins() && m_still.hasExpired(settleTime))
            stop();
    }

    QWidget *m_window;
    QRect m_designed;
    QTimer m_poll;
    QElapsedTimer m_watching;
    QElapsedTimer m_still;
    std::optional<QRect> m_requested;
    bool m_awaitingAnswer = false;
    QRect m_lastFrame;
    int m_corrections = 0;
};

} // namespace

QPoint fittedPosition(const QRect &designed, const QRect &available)
{
    return { fittedStart(designed.left(), designed.width(), available.left(), available.width()),
        fittedStart(designed.top(), designed.height(), available.top(), available.height()) };
}

std::optional<QRect> frameCorrection(
    const QRect &target, const QRect &frame, const QRect &requested, const QSize &smallest)
{
    if (frame == target)
        return std::nullopt;
    const QRect next(requested.topLeft() + (target.topLeft() - frame.topLeft()),
        (requested.size() + (target.size() - frame.size())).expandedTo(smallest));
    if (next == requested)
        return std::nullopt;
    return next;
}

void placeWindow(QWidget *window, const QRect &outer)
{
    // On X11 a position set before the first show is the frame's corner.
    if (canPlaceWindows())
        window->move(fittedPosition(outer, availableArea(outer)));
    window->resize(outer.size());
    new FramePlacer(window, outer);
}
