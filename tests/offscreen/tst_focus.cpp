// Where the keyboard focus goes at each change of screen of the main window.
#include "DrillFixture.h"

#include <QApplication>

// Where the keyboard focus goes at each change of screen. A screen reader
// says every control the focus passes, so it must go straight to where it
// belongs, in one step.
class TestFocus : public QObject {
    Q_OBJECT

private slots:
    void screenChanges_data();
    void screenChanges();
};

// rightBefore: the right answers given before the key, each reward passed
// with Weiter; -1 stays on the start screen. tabs: Tab keys before it.
// moves: each change of focus the key makes, as "from to".
void TestFocus::screenChanges_data()
{
    QTest::addColumn<int>("rightBefore");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("moves");

    QTest::newRow("Start") << -1 << 0 << "space" << QStringList { "BtStart Edit1" };
    QTest::newRow("wrong answer") << 0 << 0 << "wrong" << QStringList {};
    QTest::newRow("right answer") << 0 << 0 << "right" << QStringList {};
    QTest::newRow("fifth right answer") << 4 << 0 << "right" << QStringList { "Edit1 BtStart" };
    QTest::newRow("Weiter") << 5 << 0 << "space" << QStringList { "BtStart Edit1" };
    QTest::newRow("Enter on Weiter") << 10 << 0 << "return" << QStringList { "BtStart Edit1" };
    QTest::newRow("25th right answer") << 24 << 0 << "right" << QStringList { "Edit1 BtStart" };
    QTest::newRow("Start after the final reward") << 25 << 0 << "space" << QStringList { "BtStart Edit1" };
    QTest::newRow("Stop on an exercise") << 2 << 1 << "space" << QStringList { "BtStop BtStart" };
    QTest::newRow("Stop on a reward") << 15 << 1 << "space" << QStringList { "BtStop BtStart" };
}

void TestFocus::screenChanges()
{
    QFETCH(int, rightBefore);
    QFETCH(int, tabs);
    QFETCH(QString, key);
    QFETCH(QStringList, moves);

    Drill drill;
    QCOMPARE(QApplication::focusWidget(), drill.start);
    if (rightBefore >= 0)
        drill.clickStart();
    for (int count = 1; count <= rightBefore; ++count) {
        drill.answer(drill.rightAnswer());
        if (count % 5 == 0 && count < rightBefore && count < 25)
            drill.clickStart();
    }
    for (int tab = 0; tab < tabs; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(drill.errors.messages.isEmpty());

    QStringList seen;
    const auto name = [](QWidget *w) { return w ? w->objectName() : QStringLiteral("(none)"); };
    const QMetaObject::Connection recording = connect(qApp, &QApplication::focusChanged, this,
        [&](QWidget *old, QWidget *now) { seen << name(old) + u' ' + name(now); });
    QWidget *focused = QApplication::focusWidget();
    if (key == QLatin1String("space"))
        QTest::keyClick(focused, Qt::Key_Space);
    else if (key == QLatin1String("return"))
        QTest::keyClick(focused, Qt::Key_Return);
    else if (key == QLatin1String("right"))
        drill.answer(drill.rightAnswer());
    else
        drill.answer(drill.wrongAnswer());
    // Anything the key leaves for the event loop to do is part of it.
    QCoreApplication::processEvents();
    disconnect(recording);

    QCOMPARE(seen, moves);
    if (!moves.isEmpty())
        QCOMPARE(name(QApplication::focusWidget()), moves.last().section(u' ', 1));
    QVERIFY(drill.errors.messages.isEmpty());
}

QUORBEL_TEST_MAIN(TestFocus)
#include "tst_focus.moc"
