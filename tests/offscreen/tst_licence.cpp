// The licence dialog: hidden at start, opened modal from the footer or by F1,
// closed again, with the drill's state untouched.
#include "DrillFixture.h"

#include "licence/UnitmainLizenz.h"
#include "practice/UnitMainQuorbel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

using namespace UnitMainQuorbel;

namespace {

const QStringList licenceLines = {
    u"Lizenz"_s,
    u"----------"_s,
    u"Quorbel 1x1 ist geistiges Eigentum seiner Urheber, "_s,
    u"das Quorbel-Team. Alle Rechte vorbehalten. "_s,
    u""_s,
    u" "_s,
    u" "_s,
    u""_s,
    u" "_s,
    u" "_s,
    u""_s,
    u""_s,
    u""_s,
    u""_s,
    u"© 2026 das Quorbel-Team"_s,
    u"www.quorbel.example"_s,
    u"kontakt@quorbel.example"_s,
};

// The main window and the licence dialog, created as the program creates them.
struct Windows {
    Drill drill;
    TForm1 &form = drill.form;
    ErrorRecorder &errors = drill.errors;
    TFormLizenz licence;
    QLabel *footer = form.findChild<QLabel *>("Label3");
    QPlainTextEdit *memo = licence.findChild<QPlainTextEdit *>("Memo1");
    QPushButton *close = licence.findChild<QPushButton *>("BtClose");

    Windows()
    {
        Form1 = &form;
        FormLizenz = &licence;
    }

    // Clicks the footer and runs inModal inside the dialog's modal loop. The
    // loop is always ended, also when inModal failed, so no test can hang.
    bool openLicence(const std::function<void()> &inModal, const std::function<void()> &closeIt = {})
    {
        return openBy([&] { QTest::mouseClick(footer, Qt::LeftButton); }, inModal, closeIt);
    }

    // The same, with the dialog opened by open(); false if it did not open.
    bool openBy(const std::function<void()> &open, const std::function<void()> &inModal,
        const std::function<void()> &closeIt = {})
    {
        bool ran = false;
        // Fires inside the modal loop, or, if nothing opened one, at the latest
        // before this function returns.
        QTimer inLoop;
        inLoop.setSingleShot(true);
        QObject::connect(&inLoop, &QTimer::timeout, &licence, [&] {
            if (licence.isVisible() && QTest::qWaitForWindowActive(&licence, waitLimit())) {
                ran = true;
                inModal();
            }
            if (licence.isVisible()) {
                if (closeIt)
                    closeIt();
                else
                    QTest::mouseClick(close, Qt::LeftButton);
            }
            if (licence.isVisible())
                licence.reject(); // closing failed: end the loop anyway
        });
        inLoop.start(0);
        open();
        (void)QTest::qWaitFor([&] { return !inLoop.isActive(); }, waitLimit());
        return ran;
    }
};

} // namespace

class TestLicence : public QObject {
    Q_OBJECT

private slots:
    void hiddenAtStart();
    void footerOpensModalDialog();
    void closeBox_data();
    void closeBox();
    void typedTextSurvives();
    void runUntouchedByDialog();
    void keyOpensDialog_data();
    void keyOpensDialog();
    void closeOwnDialog_data();
    void closeOwnDialog();
};

void TestLicence::hiddenAtStart()
{
    Windows windows;
    QVERIFY(!windows.licence.isVisible());
    QCOMPARE(windows.footer->text(), licenceLines[14] + u" · "_s + licenceLines[15]);
    QCOMPARE(windows.footer->sizeHint().width() <= windows.footer->width(), true);
}

void TestLicence::footerOpensModalDialog()
{
    Windows windows;
    QWidget *modal = nullptr;
    QWidget *focus = nullptr;
    QString title;
    QRect frame;
    QString text;
    QString closeText;
    bool mainWindowBlocked = false;

    QVERIFY(windows.openLicence([&] {
        modal = QApplication::activeModalWidget();
        focus = QApplication::focusWidget();
        title = windows.licence.windowTitle();
        // The frame's size is known, and mended, only once the dialog is shown.
        (void)QTest::qWaitFor(
            [&] { return windows.licence.frameGeometry().size() == QSize(417, 303); }, waitLimit());
        frame = windows.licence.frameGeometry();
        text = windows.memo->toPlainText();
        closeText = windows.close->text();
        // A click on "Start", sent as the window system sends it, must not reach the main window.
        auto *start = windows.form.findChild<QPushButton *>("BtStart");
        QTest::mouseClick(windows.form.windowHandle(), Qt::LeftButton, {},
            start->mapTo(&windows.form, start->rect().center()));
        mainWindowBlocked = !windows.form.findChild<QPushButton *>("BtStop")->isVisible();
    }));

    QCOMPARE(modal, &windows.licence);
    QVERIFY(mainWindowBlocked);
    QCOMPARE(focus, windows.memo);
    QCOMPARE(title, u"Lizenzbedingungen"_s);
    QCOMPARE(frame, QRect(192, 107, 417, 303));
    QCOMPARE(text.split(u'\n'), licenceLines);
    QCOMPARE(closeText, u"Schließen"_s);
    QVERIFY(!windows.licence.isVisible());
    QCOMPARE(windows.memo->geometry(), QRect(8, 8, 393, 233));
    QCOMPARE(windows.close->geometry(), QRect(328, 248, 75, 25));
    QCOMPARE(windows.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(windows.memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(windows.memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!windows.memo->isReadOnly());
}

void TestLicence::closeBox_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("Schließen") << false;
    QTest::newRow("title-bar close box") << true;
}

void TestLicence::closeBox()
{
    QFETCH(bool, titleBar);
    Windows windows;
    for (int time = 0; time < 2; ++time) {
        QVERIFY(windows.openLicence([] {},
            [&] {
                if (titleBar)
                    windows.licence.close();
                else
                    QTest::mouseClick(windows.close, Qt::LeftButton);
            }));
        QVERIFY(!windows.licence.isVisible());
        QCOMPARE(FormLizenz, &windows.licence); // hidden, not destroyed
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
}

void TestLicence::typedTextSurvives()
{
    Windows windows;
    QVERIFY(windows.openLicence([&] {
        windows.memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(windows.memo, u" Gelesen: Ätsch!"_s);
    }));
    QString reopened;
    QVERIFY(windows.openLicence([&] { reopened = windows.memo->toPlainText(); }));
    QCOMPARE(reopened, licenceLines.join(u'\n') + u" Gelesen: Ätsch!"_s);
}

void TestLicence::runUntouchedByDialog()
{
    Windows windows;
    auto *edit1 = windows.form.findChild<QLineEdit *>("Edit1");
    auto *edit2 = windows.form.findChild<QLineEdit *>("Edit2");
    auto *lb3 = windows.form.findChild<QLabel *>("Lb3");
    QTest::mouseClick(windows.form.findChild<QPushButton *>("BtStart"), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(edit1, QString::number(reihe * bild_nr));
        QTest::keyClick(edit1, Qt::Key_Return);
    }
    QTest::keyClicks(edit1, u"1"_s);
    const int factor = bild_nr;
    const QString caption = lb3->text();
    QCOMPARE(QApplication::focusWidget(), edit1);

    QVERIFY(windows.openLicence([&] { QTest::keyClicks(windows.memo, u"x"_s); }));

    QCOMPARE(bild_nr, factor);
    QCOMPARE(lb3->text(), caption);
    QCOMPARE(richtige, 3);
    QCOMPARE(edit2->text(), u"3"_s);
    QCOMPARE(edit1->text(), u"1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit1, waitLimit());
    QVERIFY(windows.errors.messages.isEmpty());
}

void TestLicence::keyOpensDialog_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::newRow("start") << Screen::Start;
    QTest::newRow("exercise") << Screen::Exercise;
    QTest::newRow("reward") << Screen::Reward;
    QTest::newRow("final") << Screen::Final;
}

// F1, sent through the window system, opens the dialog as the footer's click
// does, wherever the focus is; afterwards the focus and the screen are as
// they were.
void TestLicence::keyOpensDialog()
{
    QFETCH(Screen, screen);
    Windows windows;
    reach(windows.drill, screen);
    VERIFY_SCREEN(windows.drill, screen);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    const int count = richtige;

    QWidget *modal = nullptr;
    QVERIFY2(windows.openBy([&] { QTest::keyClick(windows.form.windowHandle(), Qt::Key_F1); },
                 [&] { modal = QApplication::activeModalWidget(); }),
        "F1 did not open the licence terms");
    QCOMPARE(modal, &windows.licence);
    QVERIFY(!windows.licence.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), focus, waitLimit());
    VERIFY_SCREEN(windows.drill, screen);
    QCOMPARE(richtige, count);
    QVERIFY(windows.errors.messages.isEmpty());
}

void TestLicence::closeOwnDialog_data()
{
    QTest::addColumn<bool>("anotherIsGlobal");
    QTest::newRow("the program's dialog is another") << true;
    QTest::newRow("the program has none") << false;
}

// "Schließen" closes the dialog it belongs to, whichever the program's is.
void TestLicence::closeOwnDialog()
{
    QFETCH(bool, anotherIsGlobal);
    TFormLizenz programs;
    FormLizenz = anotherIsGlobal ? &programs : nullptr;
    TFormLizenz own;
    bool closedByButton = false;
    QTimer inLoop;
    inLoop.setSingleShot(true);
    connect(&inLoop, &QTimer::timeout, &own, [&] {
        if (QTest::qWaitForWindowActive(&own, waitLimit())) {
            QTest::mouseClick(own.findChild<QPushButton *>("BtClose"), Qt::LeftButton);
            closedByButton = !own.isVisible();
        }
        if (own.isVisible())
            own.reject(); // closing failed: end the loop anyway
    });
    inLoop.start(0);
    own.exec();
    FormLizenz = nullptr;
    QVERIFY(closedByButton);
}

QUORBEL_TEST_MAIN(TestLicence)
#include "tst_licence.moc"
