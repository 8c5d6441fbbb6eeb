// A right answer and Return, until the next exercise is painted, beside
// what Qt alone needs for it: decoding that picture and repainting the window.

#include "SideBySide.h"

#include "tests/offscreen/DrillFixture.h"

#include <QImageReader>

namespace {

// Counts the paint events of one widget, so that a step can wait for its paint.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }

    // Handles events until the widget has been painted once more.
    bool waitForPaint()
    {
        const int before = m_paints;
        for (int turn = 0; turn < 1000 && m_paints == before; ++turn)
            QCoreApplication::processEvents();
        return m_paints != before;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

void AnswerRoundTrip(benchmark::State &state)
{
    Drill drill;
    drill.chooseTable(5);
    drill.clickStart();
    PaintWatch exercise(drill.image2);
    if (!exercise.waitForPaint()) {
        state.SkipWithError("the first exercise was not painted");
        return;
    }

    SideBySide sides;
    for (auto _ : state) {
        // Every fifth right answer brings a reward; begin the run again before it.
        if (UnitMainQuorbel::richtige == 4) {
            drill.clickStop();
            drill.clickStart();
            exercise.waitForPaint();
        }
        // The child types; the program's work begins with Return.
        drill.edit1->selectAll();
        QTest::keyClicks(drill.edit1, drill.rightAnswer());
        const int before = UnitMainQuorbel::richtige;
        bool painted = false;
        sides.program([&] {
            QTest::keyClick(drill.edit1, Qt::Key_Return);
            painted = exercise.waitForPaint();
        });
        if (!painted || UnitMainQuorbel::richtige != before + 1 || !drill.errors.messages.isEmpty()) {
            state.SkipWithError("the right answer did not bring the next exercise");
            break;
        }

        // The same file the program has just read, by the same path.
        const QString picture
            = UnitMainQuorbel::bild_tabelle[UnitMainQuorbel::reihe][UnitMainQuorbel::bild_nr];
        sides.floor([&] {
            QImageReader reader(picture);
            benchmark::DoNotOptimize(reader.read());
            drill.form.update();
            painted = exercise.waitForPaint();
        });
        if (!painted) {
            state.SkipWithError("the window was not repainted");
            break;
        }
        sides.endIteration(state);
    }
    sides.report(state, true);
}

BENCHMARK(AnswerRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
