// Every text of both windows must read under a dark desktop's palette, and a
// typed answer is black on yellow from the first exercise on.
#include "DrillFixture.h"

#include "licence/UnitmainLizenz.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What a child sees at each step where the window's texts change.
enum class View { Start, Question, Typed, WrongAnswer, TypedAfterRight, Reward, Final, Licence };

// GNOME's Adwaita dark, as Qt 6.4's GTK platform theme hands it to Qt: GTK's
// greys, with Fusion's own blue for the selection.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Button, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Light, QColor(0x4b, 0x4b, 0x4b));
    p.setColor(QPalette::Midlight, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Dark, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Mid, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::BrightText, QColor(0x4b, 0x4b, 0x4b));
    p.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Shadow, QColor(0x19, 0x19, 0x19));
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    p.setColor(QPalette::HighlightedText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::PlaceholderText, QColor(0xf0, 0xf0, 0xf0));
    return p;
}

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// WCAG's contrast ratio, from 1 to 21.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widget's text, taken away and given back, so that the text's own pixels
// show as the difference between two grabs.
struct TextOf {
    QWidget *widget;

    std::optional<QString> text() const
    {
        if (auto *label = qobject_cast<QLabel *>(widget))
            return label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return button->text();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            return memo->toPlainText();
        return std::nullopt;
    }

    void set(const QString &text) const
    {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            const bool selected = edit->hasSelectedText();
            edit->setText(text);
            if (selected)
                edit->selectAll();
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            memo->setPlainText(text);
    }
};

struct Measured {
    double ratio = 0;
    QRgb text = 0;
    QRgb background = 0;
};

bool showsSelection(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->hasSelectedText();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        return memo->textCursor().hasSelection();
    return false;
}

// The text's pixels are those that change when the text goes. Its background
// is the commonest colour that they cover, or, where the text is selected, the
// selection drawn with it; its colour is the pixel that stands out most from
// that background: the glyphs' solid strokes, not their smoothed edges.
std::optional<Measured> measure(QWidget *widget)
{
    const TextOf text { widget };
    const QString kept = *text.text();
    const bool selected = showsSelection(widget);
    const QRect geometry = widget->geometry();
    // Qt draws the text cursor by inverting what lies below it, which is no
    // colour of the text; it moves when the text goes, so both places are left out.
    const auto cursor = [widget] {
        return widget->hasFocus()
            ? widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().adjusted(-2, -2, 2, 2)
            : QRect();
    };
    const QImage with = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cursorWith = cursor();
    text.set(QString());
    widget->setGeometry(geometry);
    const QImage without = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cursorWithout = cursor();
    text.set(kept);
    if (with.size() != without.size())
        return std::nullopt;

    QList<QPoint> drawn;
    QHash<QRgb, int> covered;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y) && !cursorWith.contains(x, y)
                && !cursorWithout.contains(x, y)) {
                drawn << QPoint(x, y);
                ++covered[(selected ? with : without).pixel(x, y)];
            }
    if (drawn.isEmpty())
        return std::nullopt;

    Measured result;
    result.background = std::max_element(covered.keyValueBegin(), covered.keyValueEnd(), [](auto a, auto b) {
        return a.second < b.second;
    })->first;
    for (const QPoint &p : drawn) {
        const double ratio = contrast(with.pixel(p), result.background);
        if (ratio > result.ratio)
            result = { ratio, with.pixel(p), result.background };
    }
    return result;
}

QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

// Every text the window shows: visible widgets with a text that is not blank.
QList<QWidget *> shownTexts(QWidget *window)
{
    QList<QWidget *> shown;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const std::optional<QString> text = TextOf { w }.text();
        if (w->isVisible() && text && !text->trimmed().isEmpty())
            shown << w;
    }
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(View)

class TestContrast : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextReadsUnderADarkPalette_data();
    void everyTextReadsUnderADarkPalette();
    void typedAnswerIsBlackOnYellowFromTheFirstExercise();
};

void TestContrast::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    QApplication::setPalette(darkPalette());
    // A steady cursor: a blink between the two grabs of a text would count as text.
    QApplication::setCursorFlashTime(0);
}

void TestContrast::everyTextReadsUnderADarkPalette_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QStringList>("texts");

    QTest::addRow("start") << View::Start
                           << QStringList { u"BtStart"_s, u"Label3"_s, u"item0"_s, u"item8"_s };
    QTest::addRow("exercise, ? selected")
        << View::Question
        << QStringList { u"Edit1"_s, u"Lb3"_s, u"Lb5"_s, u"Label1"_s, u"Edit2"_s, u"BtStop"_s };
    QTest::addRow("exercise, answer typed") << View::Typed << QStringList { u"Edit1"_s };
    QTest::addRow("exercise, wrong answer") << View::WrongAnswer << QStringList { u"Edit1"_s };
    QTest::addRow("next exercise, answer typed")
        << View::TypedAfterRight << QStringList { u"Edit1"_s, u"Edit2"_s };
    QTest::addRow("reward") << View::Reward << QStringList { u"BtStart"_s, u"BtStop"_s, u"Edit2"_s };
    QTest::addRow("final reward") << View::Final << QStringList { u"BtStart"_s, u"Label3"_s };
    QTest::addRow("licence") << View::Licence << QStringList { u"Memo1"_s, u"BtClose"_s };
}

void TestContrast::everyTextReadsUnderADarkPalette()
{
    QFETCH(View, view);
    QFETCH(QStringList, texts);

    Drill drill;
    TFormLizenz licence;
    QWidget *window = &drill.form;
    switch (view) {
    case View::Start:
        break;
    case View::Question:
        reach(drill, Screen::Exercise);
        break;
    case View::Typed:
        reach(drill, Screen::Exercise);
        QTest::keyClicks(drill.edit1, u"7"_s);
        break;
    case View::WrongAnswer:
        reach(drill, Screen::Exercise);
        drill.answer(drill.wrongAnswer());
        QCOMPARE(drill.edit1->text(), u"??"_s);
        break;
    case View::TypedAfterRight:
        reach(drill, Screen::Exercise);
        drill.answer(drill.rightAnswer());
        QTest::keyClicks(drill.edit1, u"7"_s);
        break;
    case View::Reward:
        reach(drill, Screen::Reward);
        VERIFY_SCREEN(drill, Screen::Reward);
        break;
    case View::Final:
        reach(drill, Screen::Final);
        VERIFY_SCREEN(drill, Screen::Final);
        break;
    case View::Licence:
        licence.show();
        QVERIFY(QTest::qWaitForWindowExposed(&licence, waitLimit()));
        window = &licence;
        break;
    }
    QVERIFY(drill.errors.messages.isEmpty());

    const QList<QWidget *> shown = shownTexts(window);
    QStringList names;
    for (QWidget *w : shown)
        names << w->objectName();
    // The measurement must have reached the texts that matter on this screen.
    for (const QString &name : texts)
        QVERIFY2(names.contains(name),
            qPrintable(name + u" is not among the texts measured: "_s + names.join(u", ")));

    QStringList tooFaint;
    for (QWidget *w : shown) {
        const std::optional<Measured> m = measure(w);
        QVERIFY2(m, qPrintable(w->objectName() + u": its text draws nothing that can be measured"_s));
        const QString line = u"%1 %2 on %3: %4:1"_s.arg(w->objectName(), hex(m->text), hex(m->background))
                                 .arg(m->ratio, 0, 'f', 2);
        qInfo("%s", qPrintable(line));
        if (m->ratio < 4.5)
            tooFaint << line;
    }
    QVERIFY2(tooFaint.isEmpty(), qPrintable(u"below 4.5:1: "_s + tooFaint.join(u"; "_s)));
}

// The colour the box itself asks for, not what the palette happens to give:
// black on yellow before the first right answer as after it.
void TestContrast::typedAnswerIsBlackOnYellowFromTheFirstExercise()
{
    Drill drill;
    reach(drill, Screen::Exercise);
    QTest::keyClicks(drill.edit1, u"7"_s);
    std::optional<Measured> first = measure(drill.edit1);
    QVERIFY(first);
    QCOMPARE(hex(first->background), QColor(Qt::yellow).name());
    QCOMPARE(hex(first->text), QColor(Qt::black).name());

    drill.answer(drill.rightAnswer());
    QTest::keyClicks(drill.edit1, u"7"_s);
    std::optional<Measured> next = measure(drill.edit1);
    QVERIFY(next);
    QCOMPARE(hex(next->background), QColor(Qt::yellow).name());
    QCOMPARE(hex(next->text), QColor(Qt::black).name());
}

QUORBEL_TEST_MAIN(TestContrast)
#include "tst_contrast.moc"
