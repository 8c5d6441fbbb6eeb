// Where a window lands: its fitted position on the screen and the correction
// for a window manager's frame, kept when the user moves it.
#include "TestSupport.h"

#include "widgets/WindowPlacement.h"

#include <QWidget>

namespace {

// A window manager as the frame correction sees it: it frames a requested
// client geometry with its margins, reading the requested position either
// as the client's (static gravity) or as the frame's corner.
struct FakeWindowManager {
    QMargins margins;
    bool frameAtRequest = false;

    QRect frameFor(const QRect &request) const
    {
        QRect frame = request.marginsAdded(margins);
        if (frameAtRequest)
            frame.moveTopLeft(request.topLeft());
        return frame;
    }
    QRect clientFor(const QRect &request) const { return frameFor(request).marginsRemoved(margins); }
};

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void fittedPosition_data();
    void fittedPosition();
    void frameCorrection_data();
    void frameCorrection();

    void frameLandsOnScreen_data();
    void frameLandsOnScreen();
    void userMoveIsKept();
    void placedAgainWhenShownAgain();
};

void TestWindowPlacement::fittedPosition_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    const QRect main(871, 200, 603, 670);
    const QRect licence(192, 107, 417, 303);
    // clang-format off
    QTest::newRow("fits")                  << main    << QRect(0, 0, 1920, 1080) << QPoint(871, 200);
    QTest::newRow("fits exactly")          << main    << QRect(0, 0, 1474, 870)  << QPoint(871, 200);
    QTest::newRow("off the right")         << main    << QRect(0, 0, 1366, 900)  << QPoint(763, 200);
    QTest::newRow("off the bottom")        << main    << QRect(0, 0, 1600, 768)  << QPoint(871, 98);
    QTest::newRow("off both")              << main    << QRect(0, 0, 1366, 768)  << QPoint(763, 98);
    QTest::newRow("off both, 1024 x 768")  << main    << QRect(0, 0, 1024, 768)  << QPoint(421, 98);
    QTest::newRow("dialog fits small")     << licence << QRect(0, 0, 1024, 768)  << QPoint(192, 107);
    QTest::newRow("larger than the area")  << main    << QRect(0, 0, 600, 480)   << QPoint(0, 0);
    QTest::newRow("only taller")           << main    << QRect(0, 0, 1366, 600)  << QPoint(763, 0);
    QTest::newRow("only wider")            << main    << QRect(0, 0, 500, 1000)  << QPoint(0, 200);
    QTest::newRow("top panel")             << main    << QRect(0, 32, 1366, 736) << QPoint(763, 98);
    QTest::newRow("top panel, fits below") << main    << QRect(0, 32, 1600, 1000) << QPoint(871, 200);
    QTest::newRow("panel over the place")  << licence << QRect(0, 120, 1024, 648) << QPoint(192, 120);
    QTest::newRow("left panel")            << licence << QRect(200, 0, 824, 768) << QPoint(200, 107);
    QTest::newRow("larger, area offset")   << main    << QRect(64, 32, 500, 400) << QPoint(64, 32);
    QTest::newRow("second screen")         << main    << QRect(1920, 0, 1366, 768) << QPoint(1920, 98);
    // clang-format on
}

void TestWindowPlacement::fittedPosition()
{
    QFETCH(QRect, designed);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(::fittedPosition(designed, available), expected);
}

void TestWindowPlacement::frameCorrection_data()
{
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<bool>("frameAtRequest");
    QTest::addColumn<bool>("lateFrame"); // the first look sees no frame yet
    QTest::addColumn<QSize>("client"); // where the frame has its place
    QTest::addColumn<int>("corrections");

    // Margins as left, top, right, bottom; from _NET_FRAME_EXTENTS of openbox
    // and icewm, and of weston 14's XWayland, which counts a shadow of 32
    // pixels round a border of 6 and a title bar of 27.
    const QMargins openbox(1, 20, 1, 5);
    const QMargins icewm(5, 24, 5, 5);
    const QMargins westonShadow(38, 59, 38, 38);
    // clang-format off
    QTest::newRow("no window manager")          << QMargins()  << false << false << QSize(603, 670) << 0;
    QTest::newRow("thin frame round the client") << openbox    << false << false << QSize(601, 645) << 1;
    QTest::newRow("thick frame round the client") << icewm     << false << false << QSize(593, 641) << 1;
    QTest::newRow("frame put at the request")   << icewm       << true  << false << QSize(593, 641) << 2;
    QTest::newRow("frame announced late")       << icewm       << false << true  << QSize(593, 641) << 1;
    QTest::newRow("late, put at the request")   << openbox     << true  << true  << QSize(601, 645) << 2;
    // The main window's controls reach 585 x 629: no less, whatever the frame.
    QTest::newRow("frame with a shadow")        << westonShadow << false << false << QSize(585, 629) << 1;
    QTest::newRow("shadow, put at the request") << westonShadow << true  << false << QSize(585, 629) << 2;
    // clang-format on
}

// Drives the correction against a window manager that does not exist, as the
// window would: ask, look at the frame, ask again, until nothing is asked.
void TestWindowPlacement::frameCorrection()
{
    QFETCH(QMargins, margins);
    QFETCH(bool, frameAtRequest);
    QFETCH(bool, lateFrame);
    QFETCH(QSize, client);
    QFETCH(int, corrections);
    const QSize controls(585, 629);

    const QRect target(871, 200, 603, 670);
    const FakeWindowManager wm { margins, frameAtRequest };
    // Before the first show the frame's corner and the outer size are asked for.
    QRect request = target;
    std::optional<QRect> requested;
    QRect frame;
    QRect shown;
    int count = 0;
    for (int look = 0; look < 10; ++look) {
        const bool framed = !(lateFrame && look == 0);
        frame = framed ? wm.frameFor(request) : request;
        shown = framed ? wm.clientFor(request) : request;
        const std::optional<QRect> next = ::frameCorrection(target, frame, requested.value_or(shown), controls);
        if (next) {
            requested = request = *next;
            ++count;
        } else if (framed) {
            break;
        }
    }
    QCOMPARE(frame.topLeft(), target.topLeft());
    QCOMPARE(shown.size(), client);
    QCOMPARE(frame.size(), client.grownBy(margins));
    QCOMPARE(count, corrections);
}

void TestWindowPlacement::frameLandsOnScreen_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QPoint>("expected");

    // The test's screen is 1600 x 1000.
    QTest::newRow("designed place") << QRect(871, 200, 603, 670) << QPoint(871, 200);
    QTest::newRow("off the corner") << QRect(1400, 900, 603, 670) << QPoint(997, 330);
    QTest::newRow("larger than the screen") << QRect(100, 100, 1700, 1100) << QPoint(0, 0);
}

void TestWindowPlacement::frameLandsOnScreen()
{
    QFETCH(QRect, designed);
    QFETCH(QPoint, expected);

    QWidget window;
    placeWindow(&window, designed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, waitLimit()));
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), QRect(expected, designed.size()), waitLimit());
    QVERIFY(window.frameGeometry() != window.geometry());
}

void TestWindowPlacement::userMoveIsKept()
{
    const QRect designed(192, 107, 417, 303);
    QWidget window;
    placeWindow(&window, designed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, waitLimit()));
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), designed, waitLimit());
    QTest::qWait(1000);

    window.move(300, 400);
    QTest::qWait(1000);
    QCOMPARE(window.frameGeometry(), QRect(QPoint(300, 400), designed.size()));
}

void TestWindowPlacement::placedAgainWhenShownAgain()
{
    const QRect designed(192, 107, 417, 303);
    QWidget window;
    placeWindow(&window, designed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, waitLimit()));
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), designed, waitLimit());
    window.move(300, 400);
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), QPoint(300, 400), waitLimit());
    window.hide();

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, waitLimit()));
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), designed, waitLimit());
}

QUORBEL_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
