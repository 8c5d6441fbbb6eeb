// The drill: the answer's conversion, right and wrong answers, a whole run to
// the rewards, Stop, the table items, the draw of factors, and missing pictures.
#include "DrillFixture.h"

#include "practice/Bildkatalog.h"

#include <array>
#include <cmath>
#include <limits>

using namespace UnitMainQuorbel;

// Runs the practice form as a child would, by choosing a table, clicking and answering, then
// checks both the screen and the program's own variables. Those variables, among them reihe,
// bild_nr and richtige, belong to no Drill object, so a test builds its Drill and starts a run
// before it relies on them. Each right answer raises richtige and draws a new factor; every fifth
// leads to a reward, and the 25th to the final screen, which sets the count back to 0. Tests with
// missing pictures delete files from the Drill's folder before the step that would load them.
class TestDrill : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // is no test itself: it fills the table for the slot of the same name without the ending,
    // which then runs once for each row.
    void conversion_data();
    void conversion();

    void answers_data();
    void answers();
    void wrongThenRight();
    void firstKeyReplacesQuestionMark();

    void wholeRun();
    void stop_data();
    void stop();
    void tableItems_data();
    void tableItems();
    void keyOnWeiter_data();
    void keyOnWeiter();

    void factorDistribution();

    void missingExercisePicture();
    void missingRewardPicture_data();
    void missingRewardPicture();
    void missingStartPictureOnStop();
};

// The value -1 stands for "no number". It can never pass as an answer, because products of a table
// from 2 to 10 and a factor from 0 to 10 are never negative.
void TestDrill::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "24" << 24;
    QTest::newRow("zero") << "0" << 0;
    // Longer than the ten digits of the largest int, yet a small number: the limit has to go by
    // value, not by length.
    QTest::newRow("leading zeros") << "000000000000000000024" << 24;
    QTest::newRow("blanks around") << "  24  " << 24;
    QTest::newRow("tab") << "\t24" << 24;
    QTest::newRow("plus") << "+24" << 24;
    QTest::newRow("minus") << "-24" << -24;
    // Both ends of int must still convert, and one step beyond either must give -1 rather than
    // wrap round: 2147483648 wrapped into 32 bits would come out as -2147483648.
    QTest::newRow("largest") << "2147483647" << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
    QTest::newRow("one past largest") << "2147483648" << -1;
    QTest::newRow("one past smallest") << "-2147483649" << -1;
    QTest::newRow("far too large") << "99999999999999999999999" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blanks only") << "   " << -1;
    QTest::newRow("sign only") << "+" << -1;
    QTest::newRow("two signs") << "+-1" << -1;
    // The row above cannot tell a refusal from a conversion that accepts both signs, since either
    // gives -1. Here accepting both would give -2, so only a real refusal passes.
    QTest::newRow("two signs, leading zero (found by fuzzing)") << "+-02" << -1;
    QTest::newRow("blank after sign") << "- 1" << -1;
    QTest::newRow("blank inside") << "2 4" << -1;
    QTest::newRow("trailing letter") << "24x" << -1;
    QTest::newRow("hexadecimal") << "0x18" << -1;
    QTest::newRow("decimal point") << "24.0" << -1;
    QTest::newRow("question marks") << "??" << -1;
    // QChar::isDigit() also accepts decimal digits of other scripts, such as these and the
    // fullwidth ones below. A conversion that relied on it would let them through; only 0 to 9 may
    // count.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٢٤") << -1;
    QTest::newRow("fullwidth digits") << QString::fromUtf8("２４") << -1;
    QTest::newRow("superscript two") << QString::fromUtf8("²") << -1;
}

void TestDrill::conversion()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(zahl_aus_text(text), value);
}

// Every row is put to the table of 4, so factor 6 wants 24 and factor 0 wants 0.
void TestDrill::answers_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");

    QTest::newRow("24") << 6 << "24" << true;
    QTest::newRow("024") << 6 << "024" << true;
    QTest::newRow("blanks around") << 6 << " 24 " << true;
    QTest::newRow("+24") << 6 << "+24" << true;
    QTest::newRow("23") << 6 << "23" << false;
    QTest::newRow("empty") << 6 << "" << false;
    QTest::newRow("?") << 6 << "?" << false;
    QTest::newRow("??") << 6 << "??" << false;
    QTest::newRow("abc") << 6 << "abc" << false;
    QTest::newRow("24x") << 6 << "24x" << false;
    QTest::newRow("2147483648") << 6 << "2147483648" << false;
    QTest::newRow("-1") << 6 << "-1" << false;
    QTest::newRow("factor 0, 0") << 0 << "0" << true;
    // With factor 0 the right product is 0, so an empty box that converted to 0 would count as
    // right. This is why the conversion has to keep "nothing typed" apart from zero.
    QTest::newRow("factor 0, empty") << 0 << "" << false;
}

void TestDrill::answers()
{
    QFETCH(int, factor);
    QFETCH(QString, text);
    QFETCH(bool, right);

    Drill drill;
    drill.chooseTable(2); // 1x4
    drill.clickStart();
    QCOMPARE(reihe, 4);
    QCOMPARE(drill.lb5->text(), QStringLiteral("4"));
    bild_nr = factor; // the exercise under test: factor · 4

    // Overwriting bild_nr changes only the product that is checked; the picture on screen is still
    // that of the factor drawn at Start. It is kept here so that the wrong-answer branch can show
    // that nothing was redrawn.
    const QImage exercisePicture = drill.image2->picture();
    drill.answer(text);
    VERIFY_SCREEN(drill, Screen::Exercise);
    QVERIFY(drill.errors.messages.isEmpty());
    if (right) {
        QCOMPARE(eingabe, 4 * factor);
        QCOMPARE(richtige, 1);
        QCOMPARE(drill.edit2->text(), QStringLiteral("1"));
        QCOMPARE(drill.edit1->text(), QStringLiteral("?"));
        // By now bild_nr is no longer the row's factor but the next one drawn, so caption and
        // picture are compared with the new value. Factor 0 has one picture of its own, outside
        // the table's ten.
        QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
        QCOMPARE(drill.image2->picture(),
            drill.picture(bild_nr ? Bildkatalog::uebungsBild(4, bild_nr) : Bildkatalog::nullBild()));
    } else {
        QCOMPARE(drill.edit1->text(), QStringLiteral("??"));
        QCOMPARE(richtige, 0);
        QCOMPARE(drill.edit2->text(), QStringLiteral("0"));
        QCOMPARE(bild_nr, factor);
        QCOMPARE(drill.image2->picture(), exercisePicture);
    }
    // Holds after right and wrong answers alike: the mark in the box is selected and the box has
    // the focus, so the next key typed replaces the mark instead of being added to it.
    QCOMPARE(drill.edit1->selectedText(), drill.edit1->text());
    QCOMPARE(QApplication::focusWidget(), drill.edit1);
}

void TestDrill::wrongThenRight()
{
    Drill drill;
    drill.clickStart();
    const int factor = bild_nr;
    const QString caption = drill.lb3->text();
    // Repeated mistakes neither count nor move on to another factor: the same exercise stays until
    // it is solved, and then counts once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        drill.answer(drill.wrongAnswer());
        QCOMPARE(drill.edit1->text(), QStringLiteral("??"));
        QCOMPARE(bild_nr, factor);
        QCOMPARE(drill.lb3->text(), caption);
    }
    QCOMPARE(richtige, 0);
    drill.answer(drill.rightAnswer());
    QCOMPARE(richtige, 1);
    QCOMPARE(drill.edit2->text(), QStringLiteral("1"));
}

void TestDrill::firstKeyReplacesQuestionMark()
{
    Drill drill;
    drill.clickStart();
    QCOMPARE(QApplication::focusWidget(), drill.edit1);
    QCOMPARE(drill.edit1->text(), QStringLiteral("?"));
    QCOMPARE(drill.edit1->selectedText(), QStringLiteral("?"));
    QTest::keyClicks(drill.edit1, "7");
    QCOMPARE(drill.edit1->text(), QStringLiteral("7"));

    drill.answer(drill.wrongAnswer());
    QTest::keyClicks(drill.edit1, "1");
    QCOMPARE(drill.edit1->text(), QStringLiteral("1"));
}

void TestDrill::wholeRun()
{
    Drill drill;
    drill.chooseTable(5); // 1x7
    drill.clickStart();
    VERIFY_SCREEN(drill, Screen::Exercise);
    QCOMPARE(drill.edit2->text(), QStringLiteral("0"));

    // The second round starts from the final screen instead of a fresh form, so anything left over
    // from the first run would show here as a wrong count or table.
    for (int round = 0; round < 2; ++round) {
        for (int count = 1; count <= 25; ++count) {
            QCOMPARE(reihe, 7);
            QCOMPARE(drill.lb5->text(), QStringLiteral("7"));
            QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
            drill.answer(drill.rightAnswer());

            // Counts 5, 10, 15 and 20 go on to an intermediate reward and 25 to the final one;
            // after the others the next exercise follows at once.
            if (count % 5 != 0) {
                VERIFY_SCREEN(drill, Screen::Exercise);
                QCOMPARE(richtige, count);
                QCOMPARE(drill.edit2->text(), QString::number(count));
                continue;
            }
            const QImage reward = drill.picture(Bildkatalog::belohnungsBild(count));
            QCOMPARE(drill.image1->picture(), reward);
            QCOMPARE(QApplication::focusWidget(), drill.start);
            if (count < 25) {
                VERIFY_SCREEN(drill, Screen::Reward);
                QCOMPARE(drill.start->text(), QStringLiteral("Weiter"));
                QCOMPARE(drill.edit2->text(), QString::number(count));
                QCOMPARE(richtige, count);
                drill.clickStart();
                VERIFY_SCREEN(drill, Screen::Exercise);
                QCOMPARE(drill.edit2->text(), QString::number(count));
                QCOMPARE(drill.edit1->text(), QStringLiteral("?"));
            } else {
                VERIFY_SCREEN(drill, Screen::Final);
                QCOMPARE(drill.start->text(), QStringLiteral("Start"));
                // The count is already 0 while the final picture shows, before Start is clicked
                // again.
                QCOMPARE(richtige, 0);
            }
        }
        // From the final screen, Start runs the same table again from 0.
        drill.clickStart();
        VERIFY_SCREEN(drill, Screen::Exercise);
        QCOMPARE(drill.edit2->text(), QStringLiteral("0"));
        QCOMPARE(drill.tables->itemIndex(), 5);
    }
    QVERIFY(drill.errors.messages.isEmpty());
}

void TestDrill::stop_data()
{
    QTest::addColumn<int>("rightAnswers");
    QTest::addRow("from an exercise") << 3;
    QTest::addRow("from an intermediate reward") << 10;
    QTest::addRow("from the first exercise") << 0;
}

void TestDrill::stop()
{
    QFETCH(int, rightAnswers);

    Drill drill;
    drill.chooseTable(8); // 1x10
    drill.clickStart();
    for (int i = 1; i <= rightAnswers; ++i) {
        drill.answer(drill.rightAnswer());
        // Leaves each reward except one reached by the last answer. With 10 answers the click
        // comes after the 5th but not after the 10th, so Stop is then tried from the reward
        // screen; with 3 there is no click at all.
        if (i % 5 == 0 && i < rightAnswers)
            drill.clickStart();
    }
    // The second condition is for the row with 0 answers: 0 % 5 is 0 too, but no reward has been
    // reached.
    VERIFY_SCREEN(drill, rightAnswers % 5 == 0 && rightAnswers ? Screen::Reward : Screen::Exercise);

    drill.clickStop();
    VERIFY_SCREEN(drill, Screen::Start);
    QCOMPARE(richtige, 0);
    QCOMPARE(drill.start->text(), QStringLiteral("Start"));
    QCOMPARE(drill.tables->itemIndex(), 8);
    QCOMPARE(drill.image1->picture(), drill.picture(Bildkatalog::startBild()));

    drill.clickStart();
    QCOMPARE(drill.edit2->text(), QStringLiteral("0"));
    QCOMPARE(reihe, 10);
    drill.answer(drill.rightAnswer());
    QCOMPARE(richtige, 1);
    QVERIFY(drill.errors.messages.isEmpty());
}

void TestDrill::tableItems_data()
{
    QTest::addColumn<int>("item");
    for (int item = 0; item < 9; ++item)
        QTest::addRow("1x%d", item + 2) << item;
}

void TestDrill::tableItems()
{
    QFETCH(int, item);
    const int table = item + 2;

    Drill drill;
    drill.chooseTable(item);
    QCOMPARE(drill.tables->itemIndex(), item);
    drill.clickStart();
    QCOMPARE(drill.lb5->text(), QString::number(table));
    // Four exercises stay below the first reward at five, so no click on the start button is
    // needed in between.
    for (int exercise = 0; exercise < 4; ++exercise) {
        QCOMPARE(reihe, table);
        QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
        // For factor 0 both tables give 0, and the neighbour's product would be right. Otherwise
        // they differ by the factor: for table 4 and factor 6, 28 is refused and 24 accepted.
        if (bild_nr != 0) {
            // The neighbouring table's product is wrong.
            drill.answer(QString::number((table + 1) * bild_nr));
            QCOMPARE(drill.edit1->text(), QStringLiteral("??"));
        }
        drill.answer(QString::number(table * bild_nr));
        QCOMPARE(richtige, exercise + 1);
    }
}

void TestDrill::keyOnWeiter_data()
{
    QTest::addColumn<int>("key");
    // Qt reports the main keyboard's key as Key_Return and the keypad's as Key_Enter, so each
    // needs its own row.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestDrill::keyOnWeiter()
{
    QFETCH(int, key);

    Drill drill;
    drill.clickStart();
    for (int i = 0; i < 5; ++i)
        drill.answer(drill.rightAnswer());
    VERIFY_SCREEN(drill, Screen::Reward);
    QCOMPARE(QApplication::focusWidget(), drill.start);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    VERIFY_SCREEN(drill, Screen::Exercise);
    QCOMPARE(richtige, 5);
    QCOMPARE(drill.edit2->text(), QStringLiteral("5"));
    QCOMPARE(drill.edit1->text(), QStringLiteral("?"));
    QCOMPARE(QApplication::focusWidget(), drill.edit1);
}

void TestDrill::factorDistribution()
{
    Drill drill;
    drill.clickStart(); // seeds the generator from the clock

    // Chosen so that the expected counts are whole: 1000 zeros and 12000 of each factor from 1 to
    // 10, which together make 121000.
    constexpr int draws = 121'000;
    std::array<int, 11> counts {};
    for (int i = 0; i < draws; ++i) {
        drill.form.get_bild_nr();
        // A failed QVERIFY leaves the function, so a factor out of range never becomes an index
        // into counts.
        QVERIFY(bild_nr >= 0 && bild_nr <= 10);
        ++counts[std::size_t(bild_nr)];
    }
    // Six standard deviations: a right generator fails about once in 10^8
    // runs, while a plain uniform draw (11000 each) misses by far more.
    for (int f = 0; f <= 10; ++f) {
        // These are the odds of an even draw from 0 to 10 that is repeated once after a zero: 1/11
        // · 1/11 = 1/121 for zero, and 1/11 + 1/121 = 12/121 for each other factor.
        const double p = f == 0 ? 1.0 / 121 : 12.0 / 121;
        const double expected = draws * p;
        // Six times the binomial standard deviation: about 189 around 1000 for zero and about 624
        // around 12000 for the others. An even draw's 11000 is 1000 away from the latter and so
        // falls outside.
        const double tolerance = 6 * std::sqrt(draws * p * (1 - p));
        QVERIFY2(std::abs(counts[std::size_t(f)] - expected) < tolerance,
            qPrintable(QStringLiteral("factor %1 came %2 times, expected %3 ± %4")
                           .arg(f)
                           .arg(counts[std::size_t(f)])
                           .arg(expected)
                           .arg(tolerance)));
    }
}

void TestDrill::missingExercisePicture()
{
    Drill drill;
    drill.chooseTable(1); // 1x3
    // The factor is drawn at random, so all ten pictures and the one for zero have to go before
    // Start; otherwise the test would pass or fail by chance.
    for (int f = 1; f <= 10; ++f)
        drill.folder.remove(Bildkatalog::uebungsBild(3, f));
    drill.folder.remove(Bildkatalog::nullBild());

    // The very first exercise has no picture: its factor is still on screen.
    drill.clickStart();
    VERIFY_SCREEN(drill, Screen::Exercise);
    QCOMPARE(drill.errors.messages.size(), 1);
    QVERIFY(drill.errors.messages.first().contains(bild_tabelle[3][bild_nr]));
    QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
    QVERIFY(drill.image2->picture().isNull());

    const auto removeTable = [&] {
        for (int f = 1; f <= 10; ++f)
            drill.folder.remove(Bildkatalog::uebungsBild(3, f));
        drill.folder.remove(Bildkatalog::nullBild());
    };
    // Table 4's files are still there and lend their contents. The pictures need not match the
    // exercise, since the check below only compares the box with the file that bild_tabelle names.
    const auto restoreTable = [&] {
        for (int f = 1; f <= 10; ++f)
            drill.folder.write(
                Bildkatalog::uebungsBild(3, f), drill.folder.read(Bildkatalog::uebungsBild(4, f)));
        drill.folder.write(Bildkatalog::nullBild(), drill.folder.read(Bildkatalog::uebungsBild(4, 1)));
    };

    // The product checked is the one on screen, and each right answer counts once.
    for (int count = 1; count <= 2; ++count) {
        // Takes the factor from the label instead of bild_nr, so a caption left behind by a failed
        // load would give a wrong product and be noticed.
        drill.answer(QString::number(3 * drill.lb3->text().toInt()));
        QCOMPARE(richtige, count);
        QCOMPARE(drill.edit1->text(), QStringLiteral("?"));
        QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
        // One message came from Start and one more comes with each next exercise: 2 after the
        // first answer, 3 after the second. The third answer finds its picture and adds none, so
        // the fourth brings the total to 4.
        QCOMPARE(drill.errors.messages.size(), count + 1);
    }

    // With the pictures back the next exercise shows its own; when the one
    // after that is missing, the previous picture stays and the factor moves on.
    restoreTable();
    drill.answer(drill.rightAnswer());
    QCOMPARE(richtige, 3);
    const QImage shown = drill.image2->picture();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, QImage(bild_tabelle[3][bild_nr]));

    removeTable();
    drill.answer(drill.rightAnswer());
    QCOMPARE(richtige, 4);
    QCOMPARE(drill.errors.messages.size(), 4);
    QCOMPARE(drill.image2->picture(), shown);
    QCOMPARE(drill.lb3->text(), QString::number(bild_nr));
    drill.answer(QString::number(3 * drill.lb3->text().toInt()));
    QCOMPARE(richtige, 5);
    VERIFY_SCREEN(drill, Screen::Reward);
}

void TestDrill::missingRewardPicture_data()
{
    // The first reward, the last intermediate one and the final one, which takes the other branch
    // at the end of the test.
    QTest::addColumn<int>("milestone");
    QTest::newRow("5") << 5;
    QTest::newRow("20") << 20;
    QTest::newRow("25") << 25;
}

void TestDrill::missingRewardPicture()
{
    QFETCH(int, milestone);

    Drill drill;
    drill.folder.remove(Bildkatalog::belohnungsBild(milestone));
    drill.clickStart();
    // Stops one answer short of the milestone and leaves the rewards before it. For 20 those are
    // 5, 10 and 15, whose pictures are all there, so no message may have come up yet.
    for (int count = 1; count < milestone; ++count) {
        drill.answer(drill.rightAnswer());
        if (count % 5 == 0)
            drill.clickStart();
    }
    QVERIFY(drill.errors.messages.isEmpty());
    const QImage before = drill.image1->picture();

    drill.answer(drill.rightAnswer());
    QCOMPARE(drill.errors.messages.size(), 1);
    QVERIFY(drill.errors.messages.first().contains(Bildkatalog::belohnungsBild(milestone)));
    QCOMPARE(drill.image1->picture(), before);
    // The change of screen must be complete although the picture failed to load: the start button
    // has the focus and the run can go on, or begin anew after 25.
    QCOMPARE(QApplication::focusWidget(), drill.start);

    if (milestone < 25) {
        VERIFY_SCREEN(drill, Screen::Reward);
        QCOMPARE(richtige, milestone);
        drill.clickStart();
        drill.answer(drill.rightAnswer());
        QCOMPARE(richtige, milestone + 1);
    } else {
        VERIFY_SCREEN(drill, Screen::Final);
        QCOMPARE(richtige, 0);
        drill.clickStart();
        QCOMPARE(drill.edit2->text(), QStringLiteral("0"));
    }
}

void TestDrill::missingStartPictureOnStop()
{
    Drill drill;
    drill.clickStart();
    // Two right answers give the run a count to reset but reach no reward, so no reward picture
    // has taken the start picture's place in image1.
    drill.answer(drill.rightAnswer());
    drill.answer(drill.rightAnswer());
    const QImage startPicture = drill.image1->picture();
    drill.folder.remove(Bildkatalog::startBild());

    drill.clickStop();
    QCOMPARE(drill.errors.messages.size(), 1);
    QVERIFY(drill.errors.messages.first().contains(Bildkatalog::startBild()));
    VERIFY_SCREEN(drill, Screen::Start);
    QCOMPARE(richtige, 0);
    // The box keeps the picture it showed before the run.
    QCOMPARE(drill.image1->picture(), startPicture);
}

QUORBEL_TEST_MAIN(TestDrill)
#include "tst_drill.moc"
