// Random keys and clicks on the running drill, through the window system: they
// reach the rewards without an error, and one seed replays the same run.
#include "DrillFixture.h"

#include <QWindow>

#include <optional>
#include <random>

using namespace Qt::StringLiterals;

using namespace UnitMainQuorbel;

namespace {

constexpr std::uint32_t monkeySeed = 20261216;
constexpr int monkeyEvents = 20'000;

enum class Event { Digit, AnswerDigit, Letter, Backspace, Enter, Space, Tab, ClickStart, ClickStop };

const char *eventName(Event event)
{
    switch (event) {
    case Event::Digit:
        return "digit";
    case Event::AnswerDigit:
        return "digit of the right answer";
    case Event::Letter:
        return "letter";
    case Event::Backspace:
        return "Backspace";
    case Event::Enter:
        return "Enter";
    case Event::Space:
        return "Space";
    case Event::Tab:
        return "Tab";
    case Event::ClickStart:
        return "click on Start/Weiter";
    case Event::ClickStop:
        return "click on Stop";
    }
    return "?";
}

std::optional<Screen> screenOf(const QSet<QString> &visible)
{
    for (Screen screen : { Screen::Start, Screen::Exercise, Screen::Reward, Screen::Final })
        if (visible == visibleOn(screen))
            return screen;
    return std::nullopt;
}

// What a run came to, compared between two runs of one seed.
struct Outcome {
    int rewards = 0;
    int finals = 0;
    QList<int> exercises; // the factor of every exercise shown, in turn

    bool operator==(const Outcome &) const = default;
};

// Random keys and clicks, sent through the window system as a child's would
// be, so that focus and visibility decide where each one lands. The seed
// drives both the monkey and the drill, so a printed seed replays the run.
void runMonkey(std::uint32_t seed, int events, Outcome &outcome)
{
    Drill drill;
    zufall_festlegen(seed);
    QWindow *window = drill.form.windowHandle();
    std::mt19937 random(seed);
    // Weights: mostly typing and Enter, with the right answer often enough
    // that runs reach their rewards and their end.
    std::discrete_distribution<int> pick({ 12, 40, 4, 5, 25, 1, 0.3, 8, 0.3 });

    const auto clickAt = [&](QWidget *button) {
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&drill.form, button->rect().center()));
    };
    const auto key = [&](Qt::Key k) { QTest::keyClick(window, k, Qt::NoModifier, -1); };

    for (int i = 0; i < events; ++i) {
        const Event event = Event(pick(random));
        const int before = richtige;
        const std::optional<Screen> screenBefore = screenOf(drill.visible());
        const bool stopVisible = drill.stop->isVisible();
        const bool rightInBox = screenBefore == Screen::Exercise && QApplication::focusWidget() == drill.edit1
            && zahl_aus_text(drill.edit1->text()) == reihe * bild_nr;

        switch (event) {
        case Event::Digit:
            key(Qt::Key(Qt::Key_0 + int(random() % 10)));
            break;
        case Event::AnswerDigit: {
            const QString answer = QString::number(reihe * bild_nr);
            const QString typed = drill.edit1->hasSelectedText() ? QString() : drill.edit1->text();
            if (answer.startsWith(typed) && typed.size() < answer.size())
                key(Qt::Key(Qt::Key_0 + answer[typed.size()].digitValue()));
            else
                key(Qt::Key_Backspace);
            break;
        }
        case Event::Letter:
            key(Qt::Key(Qt::Key_A + int(random() % 26)));
            break;
        case Event::Backspace:
            key(Qt::Key_Backspace);
            break;
        case Event::Enter:
            key(Qt::Key_Return);
            break;
        case Event::Space:
            key(Qt::Key_Space);
            break;
        case Event::Tab:
            key(Qt::Key_Tab);
            break;
        case Event::ClickStart:
            clickAt(drill.start);
            break;
        case Event::ClickStop:
            clickAt(drill.stop);
            break;
        }

        QCoreApplication::processEvents();

        const auto where = [&] {
            return QStringLiteral("seed %1, event %2 (%3), count %4 -> %5")
                .arg(seed)
                .arg(i)
                .arg(QLatin1String(eventName(event)))
                .arg(before)
                .arg(richtige);
        };
        const std::optional<Screen> screen = screenOf(drill.visible());
        if (!screen)
            QFAIL(qPrintable(where() + u": the visible controls are no screen: "_s
                + QStringList(drill.visible().values()).join(u' ')));
        if (richtige < 0 || richtige > 25)
            QFAIL(qPrintable(where() + u": count out of range"_s));
        if (screen == Screen::Exercise
            && (drill.lb3->text() != QString::number(bild_nr) || drill.lb5->text() != QString::number(reihe)))
            QFAIL(qPrintable(
                where() + u": the equation shows %1 · %2"_s.arg(drill.lb3->text(), drill.lb5->text())));

        const bool counted = event == Event::Enter && rightInBox;
        if (counted) {
            const int expected = before + 1 == 25 ? 0 : before + 1;
            if (richtige != expected)
                QFAIL(qPrintable(where() + u": a right answer was not counted once"_s));
        } else if (richtige > before) {
            QFAIL(qPrintable(where() + u": the count rose without a right answer"_s));
        } else if (richtige < before && !(richtige == 0 && stopVisible)) {
            QFAIL(qPrintable(where() + u": the count fell without Stop"_s));
        }
        if (counted && screen == Screen::Final)
            ++outcome.finals;
        if (counted && screen == Screen::Reward)
            ++outcome.rewards;
        if (screen == Screen::Exercise && (screenBefore != Screen::Exercise || counted))
            outcome.exercises << bild_nr;
    }
    QVERIFY(drill.errors.messages.isEmpty());
}

} // namespace

class TestMonkey : public QObject {
    Q_OBJECT

private slots:
    void randomEvents();
    void seedReplaysRun();
};

void TestMonkey::randomEvents()
{
    Outcome outcome;
    runMonkey(monkeySeed, monkeyEvents, outcome);
    if (QTest::currentTestFailed())
        return;
    // Without these the monkey never got far enough to test the rewards.
    QVERIFY2(outcome.rewards > 0 && outcome.finals > 0,
        qPrintable(u"rewards %1, finals %2"_s.arg(outcome.rewards).arg(outcome.finals)));
    qInfo("seed %u: %d events, %d intermediate rewards, %d whole runs", monkeySeed, monkeyEvents,
        outcome.rewards, outcome.finals);
}

// Long enough for several rewards, each followed by Weiter, which starts
// again as Start does: a reseeding there would show.
void TestMonkey::seedReplaysRun()
{
    constexpr int events = 5'000;
    Outcome first;
    runMonkey(monkeySeed + 1, events, first);
    if (QTest::currentTestFailed())
        return;
    Outcome second;
    runMonkey(monkeySeed + 1, events, second);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(first.rewards > 0, "the run never reached a reward");
    QCOMPARE(second.rewards, first.rewards);
    QCOMPARE(second.finals, first.finals);
    QCOMPARE(second.exercises, first.exercises);
}

QUORBEL_TEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
