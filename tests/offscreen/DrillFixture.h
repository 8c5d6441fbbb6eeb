#pragma once

#include "TestSupport.h"

#include "practice/UnitMainQuorbel.h"
#include "widgets/PictureBox.h"
#include "widgets/RadioGroup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <functional>

// The four screens of the main window, each the set of controls it shows.
enum class Screen { Start, Exercise, Reward, Final };

// The footer is on all of them.
inline QSet<QString> visibleOn(Screen screen)
{
    switch (screen) {
    case Screen::Start:
        return { "Image1", "RadioGroup1", "BtStart", "Label3" };
    case Screen::Exercise:
        return { "Image2", "BtStop", "Label1", "Edit2", "Lb3", "Lb4", "Lb5", "Lb6", "Edit1", "Label3" };
    case Screen::Reward:
        return { "Image1", "BtStart", "BtStop", "Label1", "Edit2", "Label3" };
    case Screen::Final:
        return { "Image1", "BtStart", "Label3" };
    }
    return {};
}

// A copy of the picture set that a test may spoil before the window reads it.
struct PreparedFolder : PictureFolder {
    explicit PreparedFolder(const std::function<void(PictureFolder &)> &prepare)
    {
        if (prepare)
            prepare(*this);
    }
};

// The main window with a fresh picture set, driven through its widgets.
struct Drill {
    PreparedFolder folder;
    ErrorRecorder errors;
    TForm1 form;
    QLineEdit *edit1 = form.findChild<QLineEdit *>("Edit1");
    QLineEdit *edit2 = form.findChild<QLineEdit *>("Edit2");
    QPushButton *start = form.findChild<QPushButton *>("BtStart");
    QPushButton *stop = form.findChild<QPushButton *>("BtStop");
    QLabel *lb3 = form.findChild<QLabel *>("Lb3");
    QLabel *lb5 = form.findChild<QLabel *>("Lb5");
    RadioGroup *tables = form.findChild<RadioGroup *>("RadioGroup1");
    PictureBox *image1 = form.findChild<PictureBox *>("Image1");
    PictureBox *image2 = form.findChild<PictureBox *>("Image2");

    // prepare runs on the picture folder before the window is created.
    explicit Drill(const std::function<void(PictureFolder &)> &prepare = {})
        : folder(prepare)
    {
        resetDrillState();
        form.show();
        // Without a window manager (Xvfb) nothing else activates the window.
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form, waitLimit()))
            qFatal("the main window did not become active");
    }

    QSet<QString> visible() const
    {
        QSet<QString> names;
        for (QWidget *w : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                names << w->objectName();
        return names;
    }

    void chooseTable(int item)
    {
        auto *button = tables->findChild<QRadioButton *>(QStringLiteral("item%1").arg(item));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    void clickStart() { QTest::mouseClick(start, Qt::LeftButton); }
    void clickStop() { QTest::mouseClick(stop, Qt::LeftButton); }

    // Types over whatever the box holds, as a child who clears it first.
    void answer(const QString &text)
    {
        edit1->selectAll();
        QTest::keyClick(edit1, Qt::Key_Backspace);
        QTest::keyClicks(edit1, text);
        QTest::keyClick(edit1, Qt::Key_Return);
    }

    QString rightAnswer() const { return QString::number(UnitMainQuorbel::reihe * UnitMainQuorbel::bild_nr); }
    QString wrongAnswer() const
    {
        return QString::number(UnitMainQuorbel::reihe * UnitMainQuorbel::bild_nr + 1);
    }

    QImage picture(const QString &name) const { return QImage(folder.file(name)); }
};

// Brings the drill to a screen: the exercise after Start, a reward after 5
// right answers, the final one after 25.
inline void reach(Drill &drill, Screen screen)
{
    if (screen == Screen::Start)
        return;
    drill.clickStart();
    const int answers = screen == Screen::Reward ? 5 : screen == Screen::Final ? 25 : 0;
    for (int count = 1; count <= answers; ++count) {
        drill.answer(drill.rightAnswer());
        if (count % 5 == 0 && count < answers)
            drill.clickStart();
    }
}

Q_DECLARE_METATYPE(Screen)

#define VERIFY_SCREEN(drill, screen)                                                                         \
    do {                                                                                                     \
        QCOMPARE((drill).visible(), visibleOn(screen));                                                      \
    } while (false)
