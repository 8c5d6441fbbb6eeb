// The windows as a screen reader reads them through Qt's accessibility layer:
// roles, names, descriptions and states on every screen, the change events and
// the announcements, the error box as an alert.
#include "DrillFixture.h"
#include "ScreenReader.h"

#include "licence/UnitmainLizenz.h"
#include "practice/Bildkatalog.h"
#include "widgets/ErrorBox.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

using namespace UnitMainQuorbel;

namespace {

// At a reward the focused button says what was reached: in its description
// before Qt 6.8, in an announcement on 6.8 (see focusSaying).
constexpr bool rewardAnnounced = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

#ifdef Q_OS_WIN
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// Qt for Windows before 6.8 has nothing a screen reader hears without a
// change of focus. On Linux since Qt 6.8 a screen reader reads a new
// description of the focused control by itself.
constexpr bool announcing = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) || !windows;
constexpr bool descriptionsRead = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && !windows;

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString textOf(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text interface)");
}

// The catalogue's description of the picture a box shows, found by its pixels.
QString describedPicture(const Drill &drill, const PictureBox *box)
{
    for (const QString &name : Bildkatalog::alleBilder())
        if (drill.picture(name) == box->picture())
            return Bildkatalog::beschreibung(name);
    return QStringLiteral("(a picture that is not in the set)");
}

// Change events with what the changed object said at that moment, e.g.
// "Edit1 DescriptionChanged Wie viel ist 3 mal 2?".
QStringList recorded;

void record(QAccessibleEvent *event)
{
    QObject *object = event->object();
    if (!object || object->objectName().isEmpty())
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    QString what;
    switch (event->type()) {
    case QAccessible::NameChanged:
        what = QStringLiteral("NameChanged ") + iface->text(QAccessible::Name);
        break;
    case QAccessible::DescriptionChanged:
        what = QStringLiteral("DescriptionChanged ") + iface->text(QAccessible::Description);
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        what = QStringLiteral("TextChanged ") + textOf(iface);
        break;
    case QAccessible::Focus:
        what = QStringLiteral("Focus");
        break;
    default:
        return;
    }
    recorded << object->objectName() + u' ' + what;
}

// What a screen reader says at once as the answer to a step: the text of
// each announcement, and where it reads them by itself, each new description
// of the control that kept the focus through the step. What a control says as
// the focus arrives there is not in it. misplaced: what is wrong with the
// place of the object that announces.
QStringList heard;
QStringList misplaced;
QObject *keptFocus = nullptr;

// Qt 6.8 sends an announcement. Before it, a notification comes into view,
// and the label inside it holds the text, where Orca looks for it for speech
// and braille alike.
QString announcementText(QAccessibleEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        return static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#else
    QAccessibleInterface *iface = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && iface && iface->role() == QAccessible::Notification)
        return iface->childCount() == 1 ? iface->child(0)->text(QAccessible::Name)
                                        : QStringLiteral("(no label)");
#endif
    return {};
}

// A screen reader finds an object by walking down from the application, and
// presents it only when it shows.
QString placeOf(QAccessibleInterface *iface)
{
    for (QAccessibleInterface *node = iface; node->role() != QAccessible::Application;) {
        const QString what = QString::number(int(node->role()), 16);
        if (node->state().invisible)
            return QStringLiteral("role 0x%1 is invisible").arg(what);
        QAccessibleInterface *parent = node->parent();
        if (!parent)
            return QStringLiteral("role 0x%1 has no parent").arg(what);
        const int index = parent->indexOfChild(node);
        if (index < 0 || parent->child(index) != node)
            return QStringLiteral("role 0x%1 is not among its parent's children").arg(what);
        node = parent;
    }
    return {};
}

void recordHeard(QAccessibleEvent *event)
{
    if (descriptionsRead && event->type() == QAccessible::DescriptionChanged && event->object()
        && event->object() == keptFocus && event->object() == QApplication::focusWidget()) {
        heard << event->accessibleInterface()->text(QAccessible::Description);
        return;
    }
    const QString text = announcementText(event);
    if (text.isEmpty())
        return;
    heard << text;
    if (const QString wrong = placeOf(event->accessibleInterface()); !wrong.isEmpty())
        misplaced << text + QStringLiteral(": ") + wrong;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void init();

    void pictureDescriptions_data();
    void pictureDescriptions();
    void everyPictureDescribed();

    void screens_data();
    void screens();

    void stopForgetsReward();
    void failedLoadKeepsName();
    void footerPress();
    void licenceDialog();
    void errorBoxIsAlert();

    void changeEvents_data();
    void changeEvents();

    void announcements_data();
    void announcements();
};

void TestAccessibility::init()
{
    resetDrillState();
}

void TestAccessibility::pictureDescriptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("description");

    QTest::newRow("start") << "bild_start_1x1.bmp"
                           << "Hallo! Wähle eine Reihe und drücke Start.";
    QTest::newRow("7 rows of 2") << "1x1_2_7.bmp"
                                 << "7 Reihen mit je 2 Kugeln";
    QTest::newRow("1 row of 10") << "1x1_10_1.bmp"
                                 << "1 Reihe mit je 10 Kugeln";
    QTest::newRow("10 rows of 10") << "1x1_10_10.bmp"
                                   << "10 Reihen mit je 10 Kugeln";
    QTest::newRow("as a path") << "./bilder/1x1_3_4.bmp"
                               << "4 Reihen mit je 3 Kugeln";
    QTest::newRow("factor 0") << "00_re.bmp"
                              << "Eine leere Schale, keine Kugeln";
    QTest::newRow("5") << "bilder_richtige_05.bmp"
                       << "5 Richtige: Super!";
    QTest::newRow("10") << "bilder_richtige_10.bmp"
                        << "10 Richtige: Prima!";
    QTest::newRow("15") << "bilder_richtige_15.bmp"
                        << "15 Richtige: Toll!";
    QTest::newRow("20") << "bilder_richtige_20.bmp"
                        << "20 Richtige: Klasse!";
    QTest::newRow("25") << "bilder_richtige_25.bmp"
                        << "25 Richtige: Geschafft!";
    QTest::newRow("not in the set") << "1x1_1_1.bmp" << QString();
}

void TestAccessibility::pictureDescriptions()
{
    QFETCH(QString, file);
    QFETCH(QString, description);
    QCOMPARE(Bildkatalog::beschreibung(file), description);
}

// Every picture of the set says something of its own.
void TestAccessibility::everyPictureDescribed()
{
    QSet<QString> said;
    for (const QString &name : Bildkatalog::alleBilder())
        said << Bildkatalog::beschreibung(name);
    QVERIFY(!said.contains(QString()));
    QCOMPARE(said.size(), Bildkatalog::alleBilder().size());
}

// In names and descriptions {f} stands for the factor on screen, {r} for the
// table and {picture} for the description of the picture the box shows.
void TestAccessibility::screens_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text"); // for controls with a text interface
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("actions");

    const QString footer = QStringLiteral("© 2026 das Quorbel-Team · www.quorbel.example");
    const QString footerHelp = QStringLiteral("Öffnet die Lizenzbedingungen, auch mit der Taste F1.");
    const QString empty;
    const QStringList none;
    const QStringList labelStates { "readOnly" };
    const QStringList press { QAccessibleActionInterface::pressAction() };
    const QStringList button { QAccessibleActionInterface::pressAction(),
        QAccessibleActionInterface::setFocusAction() };
    const QStringList focusable { QAccessibleActionInterface::setFocusAction() };
    const QStringList radio { QAccessibleActionInterface::toggleAction(),
        QAccessibleActionInterface::setFocusAction() };

    using R = QAccessible::Role;
    const auto row = [](Screen screen, const char *control) -> QTestData & {
        const char *names[] = { "start", "exercise", "reward", "final" };
        return QTest::addRow("%s: %s", names[int(screen)], control) << screen << QString::fromLatin1(control);
    };

    row(Screen::Start, "Image1") << R::Graphic << "Hallo! Wähle eine Reihe und drücke Start." << empty
                                 << empty << none << none;
    row(Screen::Start, "RadioGroup1")
        << R::Grouping << "Einmaleins-Reihe wählen" << empty << empty << none << none;
    row(Screen::Start, "item0") << R::RadioButton << "1x2" << empty << empty << QStringList { "checked" }
                                << radio;
    row(Screen::Start, "item8") << R::RadioButton << "1x10" << empty << empty << none << radio;
    row(Screen::Start, "BtStart") << R::Button << "Start" << empty << empty << QStringList { "focused" }
                                  << button;
    row(Screen::Start, "Label3") << R::Link << footer << footerHelp << empty << none << press;

    row(Screen::Exercise, "Image2") << R::Graphic << "{picture}" << empty << empty << none << none;
    row(Screen::Exercise, "Lb3") << R::StaticText << "{f}" << empty << empty << labelStates << none;
    row(Screen::Exercise, "Lb4") << R::StaticText << "mal" << empty << empty << labelStates << none;
    row(Screen::Exercise, "Lb5") << R::StaticText << "{r}" << empty << empty << labelStates << none;
    row(Screen::Exercise, "Lb6") << R::StaticText << "gleich" << empty << empty << labelStates << none;
    row(Screen::Exercise, "Edit1") << R::EditableText << "Antwort"
                                   << "Wie viel ist {f} mal {r}?"
                                   << "?" << QStringList { "focused" } << focusable;
    row(Screen::Exercise, "Label1") << R::StaticText << "Richtige" << empty << empty << labelStates << none;
    row(Screen::Exercise, "Edit2") << R::EditableText << "Richtige" << empty << "0"
                                   << QStringList { "readOnly" } << focusable;
    row(Screen::Exercise, "BtStop") << R::Button << "Stop" << empty << empty << none << button;
    row(Screen::Exercise, "Label3") << R::Link << footer << footerHelp << empty << none << press;

    row(Screen::Reward, "Image1") << R::Graphic << "5 Richtige: Super!" << empty << empty << none << none;
    const QString reward = QStringLiteral("5 Richtige! Weiter geht es mit der nächsten Aufgabe.");
    const QString finalReward = QStringLiteral(
        "25 Richtige! Die Runde ist geschafft. Start beginnt die gleiche Reihe noch einmal.");
    row(Screen::Reward, "BtStart") << R::Button << "Weiter" << (rewardAnnounced ? empty : reward) << empty
                                   << QStringList { "focused" } << button;
    row(Screen::Reward, "Edit2") << R::EditableText << "Richtige" << empty << "5"
                                 << QStringList { "readOnly" } << focusable;
    row(Screen::Reward, "BtStop") << R::Button << "Stop" << empty << empty << none << button;
    row(Screen::Reward, "Label3") << R::Link << footer << footerHelp << empty << none << press;

    row(Screen::Final, "Image1") << R::Graphic << "25 Richtige: Geschafft!" << empty << empty << none << none;
    row(Screen::Final, "BtStart") << R::Button << "Start" << (rewardAnnounced ? empty : finalReward) << empty
                                  << QStringList { "focused" } << button;
    row(Screen::Final, "Label3") << R::Link << footer << footerHelp << empty << none << press;
}

void TestAccessibility::screens()
{
    QFETCH(Screen, screen);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, text);
    QFETCH(QStringList, states);
    QFETCH(QStringList, actions);

    Drill drill;
    reach(drill, screen);
    VERIFY_SCREEN(drill, screen);
    QVERIFY(drill.errors.messages.isEmpty());

    QWidget *widget = drill.form.findChild<QWidget *>(control);
    QVERIFY(widget);
    const auto fill = [&](QString s) {
        if (s == QLatin1String("{picture}"))
            return describedPicture(drill, qobject_cast<PictureBox *>(widget));
        return s.replace(QLatin1String("{f}"), QString::number(bild_nr))
            .replace(QLatin1String("{r}"), QString::number(reihe));
    };

    QAccessibleInterface *iface = accessible(widget);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), fill(name));
    QCOMPARE(iface->text(QAccessible::Description), fill(description));
    if (!text.isEmpty())
        QCOMPARE(textOf(iface), text);

    const QAccessible::State state = iface->state();
    QVERIFY(!state.invisible);
    QCOMPARE(bool(state.focused), states.contains("focused"));
    QCOMPARE(bool(state.checked), states.contains("checked"));
    QCOMPARE(bool(state.readOnly), states.contains("readOnly"));
    QCOMPARE(bool(state.focusable), actions.contains(QAccessibleActionInterface::setFocusAction()));

    QAccessibleActionInterface *actionInterface = iface->actionInterface();
    QCOMPARE(actionInterface ? actionInterface->actionNames() : QStringList(), actions);
}

// Back on the start screen, "Start" must not still announce a reward.
void TestAccessibility::stopForgetsReward()
{
    Drill drill;
    reach(drill, Screen::Reward);
    QCOMPARE(accessible(drill.start)->text(QAccessible::Description).isEmpty(), rewardAnnounced);
    drill.clickStop();
    VERIFY_SCREEN(drill, Screen::Start);
    QCOMPARE(accessible(drill.start)->text(QAccessible::Name), QStringLiteral("Start"));
    QCOMPARE(accessible(drill.start)->text(QAccessible::Description), QString());
    QCOMPARE(accessible(drill.image1)->text(QAccessible::Name), Bildkatalog::startBeschreibung());
}

void TestAccessibility::failedLoadKeepsName()
{
    Drill drill;
    QAccessibleInterface *image1 = accessible(drill.image1);
    const QString greeting = Bildkatalog::startBeschreibung();
    QCOMPARE(image1->text(QAccessible::Name), greeting);

    // A spoiled reward picture: the box keeps the greeting, and its name.
    drill.folder.write(Bildkatalog::belohnungsBild(5), QByteArray("BM not a picture"));
    reach(drill, Screen::Reward);
    QCOMPARE(drill.errors.messages.size(), 1);
    QCOMPARE(drill.image1->picture(), drill.picture(Bildkatalog::startBild()));
    QCOMPARE(image1->text(QAccessible::Name), greeting);

    // The exercise picture stays with the last one that loaded.
    drill.clickStart();
    QAccessibleInterface *image2 = accessible(drill.image2);
    const QString shown = image2->text(QAccessible::Name);
    QCOMPARE(shown, describedPicture(drill, drill.image2));
    for (const QString &name : Bildkatalog::alleBilder())
        if (name.startsWith(QLatin1String("1x1_")) || name == Bildkatalog::nullBild())
            drill.folder.remove(name);
    drill.answer(drill.rightAnswer());
    QCOMPARE(drill.errors.messages.size(), 2);
    QCOMPARE(image2->text(QAccessible::Name), shown);
    // The exercise itself moved on, and the answer box says so.
    QCOMPARE(accessible(drill.edit1)->text(QAccessible::Description),
        QStringLiteral("Richtig! Wie viel ist %1 mal %2?").arg(bild_nr).arg(reihe));
}

void TestAccessibility::footerPress()
{
    Drill drill;
    TFormLizenz licence;
    FormLizenz = &licence;
    reach(drill, Screen::Exercise);
    QAccessibleActionInterface *footer
        = accessible(drill.form.findChild<QWidget *>("Label3"))->actionInterface();
    QVERIFY(footer);

    // The press is queued, so the screen reader's call returns at once and
    // the modal dialog opens from the event loop.
    bool waited = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &licence, [&] {
        waited = true;
        licence.reject();
    });
    guard.start(3000);
    footer->doAction(QAccessibleActionInterface::pressAction());
    guard.stop();
    QVERIFY2(!waited, "the press action waited for the modal dialog to close");
    QVERIFY(!licence.isVisible());
    bool opened = false;
    QTimer::singleShot(0, &licence, [&] {
        opened = QTest::qWaitForWindowActive(&licence, waitLimit());
        licence.reject();
    });
    QTRY_VERIFY_WITH_TIMEOUT(opened, waitLimit());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), drill.edit1, waitLimit());
    FormLizenz = nullptr;
}

void TestAccessibility::licenceDialog()
{
    TFormLizenz licence;
    licence.show();
    QVERIFY(QTest::qWaitForWindowActive(&licence, waitLimit()));

    QAccessibleInterface *window = accessible(&licence);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Lizenzbedingungen"));

    QAccessibleInterface *memo = accessible(licence.findChild<QPlainTextEdit *>("Memo1"));
    QCOMPARE(memo->role(), QAccessible::EditableText);
    QCOMPARE(memo->text(QAccessible::Name), QStringLiteral("Lizenzbedingungen"));
    QVERIFY(memo->state().focused);
    const QStringList lines = textOf(memo).split(u'\n');
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.first(), QStringLiteral("Lizenz"));
    QCOMPARE(lines.last(), QStringLiteral("kontakt@quorbel.example"));

    QAccessibleInterface *close = accessible(licence.findChild<QWidget *>("BtClose"));
    QCOMPARE(close->role(), QAccessible::Button);
    QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Schließen"));
}

void TestAccessibility::errorBoxIsAlert()
{
    Drill drill;
    reach(drill, Screen::Exercise);
    drill.folder.remove(Bildkatalog::startBild());

    // The real box this time, looked at while it waits and then closed.
    const ErrorBox::Reporter recorder = ErrorBox::replace({});
    QAccessible::Role role = QAccessible::NoRole;
    QString text;
    std::function<void()> lookAndClose = [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, lookAndClose);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            role = accessible(box)->role();
            text = accessible(box)->text(QAccessible::Value);
        }
        modal->close();
    };
    QTimer::singleShot(0, lookAndClose);
    drill.clickStop();
    ErrorBox::replace(recorder);

    QCOMPARE(role, QAccessible::AlertMessage);
    QVERIFY2(text.contains(Bildkatalog::pfad(Bildkatalog::startBild())), qPrintable(text));
}

// Each step of the drill against the change events it must send, and those it
// must not. This and the announcements need a platform that passes events on:
// the offscreen one drops them all, so a11ybus.sh runs these under an
// accessibility bus.
void TestAccessibility::changeEvents_data()
{
    QTest::addColumn<Screen>("from");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("unexpected");

    QTest::newRow("start") << Screen::Start << "start"
                           << QStringList { "Edit1 DescriptionChanged Wie viel ist {f} mal {r}?",
                                  "Image2 NameChanged {picture}", "Edit1 TextChanged ?",
                                  "Edit2 TextChanged 0", "Lb3 NameChanged {f}", "Lb5 NameChanged {r}",
                                  "Edit1 Focus" }
                           << QStringList {};
    QTest::newRow("wrong answer")
        << Screen::Exercise << "wrong"
        << QStringList { "Edit1 TextChanged ??",
               "Edit1 DescriptionChanged Noch nicht richtig. Wie viel ist {f} mal {r}?" }
        << QStringList { "Image2 NameChanged", "Edit2 TextChanged" };
    // The description changes once, straight to what follows a right answer:
    // a screen reader would say a bare exercise on its way too.
    QTest::newRow("right answer") << Screen::Exercise << "right"
                                  << QStringList { "Edit2 TextChanged 1",
                                         "Edit1 DescriptionChanged Richtig! Wie viel ist {f} mal {r}?",
                                         "Image2 NameChanged {picture}", "Edit1 TextChanged ?" }
                                  << QStringList { "Edit1 DescriptionChanged Wie viel" };
    QStringList fifth { "Edit2 TextChanged 5", "Image1 NameChanged 5 Richtige: Super!", "BtStart Focus" };
    if (!rewardAnnounced)
        fifth << "BtStart DescriptionChanged 5 Richtige! Weiter geht es mit der nächsten Aufgabe.";
    QTest::newRow("fifth right answer")
        << Screen::Exercise << "five" << fifth << QStringList { "Edit1 DescriptionChanged" };
    QTest::newRow("missing exercise picture")
        << Screen::Exercise << "right, pictures gone"
        << QStringList { "Edit1 DescriptionChanged Richtig! Wie viel ist {f} mal {r}?" }
        << QStringList { "Image2 NameChanged" };
}

void TestAccessibility::changeEvents()
{
    QFETCH(Screen, from);
    QFETCH(QString, step);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, unexpected);

    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform passes no accessibility events on; a11ybus.sh runs this");

    Drill drill;
    QVERIFY2(askAsScreenReader(&drill.form),
        "Qt passes no accessibility events on: on Linux, run this under a11ybus.sh");
    reach(drill, from);
    if (step == QLatin1String("five"))
        for (int count = 1; count < 5; ++count)
            drill.answer(drill.rightAnswer());
    if (step == QLatin1String("right, pictures gone"))
        for (const QString &name : Bildkatalog::alleBilder())
            if (name.startsWith(QLatin1String("1x1_")) || name == Bildkatalog::nullBild())
                drill.folder.remove(name);

    recorded.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(record);
    if (step == QLatin1String("start"))
        drill.clickStart();
    else if (step == QLatin1String("wrong"))
        drill.answer(drill.wrongAnswer());
    else
        drill.answer(drill.rightAnswer());
    QAccessible::installUpdateHandler(previous);

    const auto fill = [&](QString s) {
        return s.replace(QLatin1String("{picture}"), describedPicture(drill, drill.image2))
            .replace(QLatin1String("{f}"), QString::number(bild_nr))
            .replace(QLatin1String("{r}"), QString::number(reihe));
    };
    const QString all = recorded.join(u'\n');
    for (const QString &event : expected)
        QVERIFY2(
            recorded.contains(fill(event)), qPrintable(fill(event) + QStringLiteral(" not in:\n") + all));
    for (const QString &event : unexpected)
        for (const QString &seen : recorded)
            QVERIFY2(!seen.startsWith(event), qPrintable(event + QStringLiteral(" in:\n") + all));
}

// What a screen reader says at each step, once each, in words: it leaves
// "??" unsaid. Through UI Automation it hears no change of a description, and
// Qt for Windows before 6.8 announces nothing. Before Qt 6.8 the reward is the
// focused button's description; on 6.8 it is announced. {f} and {r} are the
// exercise after the step; seed starts the draw, and sameExercise says
// whether the exercise after the step is the one before it (a wrong answer
// and a reward draw none).
void TestAccessibility::announcements_data()
{
    QTest::addColumn<Screen>("from");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("sameExercise");
    QTest::addColumn<QStringList>("expected");

    const QStringList wrong { QStringLiteral("Noch nicht richtig. Wie viel ist {f} mal {r}?") };
    const QStringList right { QStringLiteral("Richtig! Wie viel ist {f} mal {r}?") };
    const QStringList none;
    // From 7 the first draws are 2, 8, 3; from 9 they are 4, 5, 5, 5.
    QTest::newRow("start") << Screen::Start << none << "start" << 7 << false << none;
    QTest::newRow("wrong answer") << Screen::Exercise << none << "wrong" << 7 << true
                                  << (announcing ? wrong : none);
    QTest::newRow("second wrong answer")
        << Screen::Exercise << QStringList { "wrong" } << "wrong" << 7 << true << (announcing ? wrong : none);
    QTest::newRow("right answer") << Screen::Exercise << none << "right" << 7 << false
                                  << (announcing ? right : none);
    QTest::newRow("right answer after a wrong one") << Screen::Exercise << QStringList { "wrong" } << "right"
                                                    << 7 << false << (announcing ? right : none);
    QTest::newRow("right answer, the same exercise again")
        << Screen::Exercise << QStringList { "right" } << "right" << 9 << true << (announcing ? right : none);
    QTest::newRow("right answer, the same exercise a third time")
        << Screen::Exercise << QStringList { "right", "right" } << "right" << 9 << true
        << (announcing ? right : none);
    QTest::newRow("fifth right answer")
        << Screen::Exercise << QStringList { "right", "right", "right", "right" } << "right" << 7 << true
        << (rewardAnnounced
                   ? QStringList { QStringLiteral("5 Richtige! Weiter geht es mit der nächsten Aufgabe.") }
                   : none);
    QTest::newRow("Weiter") << Screen::Reward << none << "start" << 7 << false << none;
}

void TestAccessibility::announcements()
{
    QFETCH(Screen, from);
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(int, seed);
    QFETCH(bool, sameExercise);
    QFETCH(QStringList, expected);

    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform passes no accessibility events on; a11ybus.sh runs this");

    zufall_festlegen(std::uint32_t(seed));
    Drill drill;
    QVERIFY2(askAsScreenReader(&drill.form),
        "Qt passes no accessibility events on: on Linux, run this under a11ybus.sh");
    reach(drill, from);
    for (const QString &answer : before)
        drill.answer(answer == QLatin1String("wrong") ? drill.wrongAnswer() : drill.rightAnswer());
    // The announcer may hear what the focus brought once the handler is done.
    QCoreApplication::processEvents();
    const int factorBefore = bild_nr;

    heard.clear();
    misplaced.clear();
    keptFocus = QApplication::focusWidget();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordHeard);
    if (step == QLatin1String("start"))
        QTest::keyClick(drill.start, Qt::Key_Space);
    else if (step == QLatin1String("wrong"))
        drill.answer(drill.wrongAnswer());
    else
        drill.answer(drill.rightAnswer());
    QCoreApplication::processEvents();
    QAccessible::installUpdateHandler(previous);
    keptFocus = nullptr;

    if (step != QLatin1String("start"))
        QVERIFY2((bild_nr == factorBefore) == sameExercise,
            sameExercise ? "the draw gave a new exercise; choose another start value"
                         : "the draw gave the same exercise twice; choose another start value");
    for (QString &text : expected)
        text.replace(QLatin1String("{f}"), QString::number(bild_nr))
            .replace(QLatin1String("{r}"), QString::number(reihe));
    QCOMPARE(heard, expected);
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u'\n')));
}

QUORBEL_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
