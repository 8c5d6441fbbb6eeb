/*
 * Builds two top-level windows from stock Qt widgets with fixed places, fonts and texts, and
 * returns them without showing them. Small helpers create a child, place it and give it its font,
 * and both builders use them for nearly all their children. The caller owns the returned window;
 * every widget, layout and button group inside hangs from it as a QObject child and is deleted
 * with it. A QApplication must exist before either builder is called.
 */
#include "BareWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Qt's own names for the faces the program's fonts resolve to.
QFont face(const char *family, int pointSize, bool bold = false)
{
    QFont font(QString::fromLatin1(family), pointSize);
    font.setBold(bold);
    return font;
}

// The parent owns the new widget, so the returned pointer is only borrowed and dies with the
// window. A child made with visible false is explicitly hidden and stays so when the window is
// shown; the others are left alone and appear together with the window.
template<class W> W *child(QWidget *parent, const QRect &geometry, const QFont &font, bool visible = true)
{
    auto *widget = new W(parent);
    widget->setGeometry(geometry);
    widget->setFont(font);
    if (!visible)
        widget->setVisible(false);
    return widget;
}

QLabel *label(QWidget *parent, const QRect &geometry, const QString &text, const QFont &font, bool visible)
{
    auto *widget = child<QLabel>(parent, geometry, font, visible);
    widget->setText(text);
    return widget;
}

} // namespace

std::unique_ptr<QWidget> makeBareWindow(const QString &startPicture)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral(" Quorbel"));
    window->move(871, 200);
    window->resize(603, 670);
    // Set before the first child is made, because window->font() is read further down and handed
    // to several of them.
    window->setFont(face("Liberation Sans", 8));

    auto *image1 = child<QLabel>(window.get(), QRect(16, 280, 400, 220), window->font());
    image1->setAlignment(Qt::AlignCenter);
    QImageReader reader(startPicture);
    // A file that cannot be read gives a null image and so an empty label; nothing is reported
    // here, and the window is still built.
    image1->setPixmap(QPixmap::fromImage(reader.read()));
    child<QLabel>(window.get(), QRect(128, 48, 353, 377), window->font(), false);

    const QFont big = face("Liberation Sans", 44, true);
    const QFont sign = face("Liberation Sans Narrow", 48, true);
    label(window.get(), QRect(192, 536, 68, 24), QStringLiteral("Richtige"), face("Liberation Sans", 14),
        false);
    label(window.get(), QRect(128, 440, 105, 69), QStringLiteral("Lb3"), big, false);
    label(window.get(), QRect(248, 424, 15, 83), QStringLiteral("."), sign, false);
    label(window.get(), QRect(320, 440, 105, 69), QStringLiteral("Lb5"), big, false);
    label(window.get(), QRect(432, 440, 32, 83), QStringLiteral("="), sign, false);
    auto *footer = label(window.get(), QRect(40, 616, 345, 13),
        QStringLiteral("© 2026 das Quorbel-Team · www.quorbel.example"), window->font(), true);
    footer->setCursor(Qt::PointingHandCursor);

    auto *answer = child<QLineEdit>(window.get(), QRect(488, 440, 97, 77), big, false);
    answer->setStyleSheet(QStringLiteral("QLineEdit { background-color: yellow; color: black; "
                                         "selection-background-color: navy; selection-color: white; }"));
    const QFont button = face("Liberation Sans", 10, true);
    child<QPushButton>(window.get(), QRect(48, 544, 75, 25), button)->setText(QStringLiteral("Start"));
    child<QPushButton>(window.get(), QRect(296, 544, 75, 25), button, false)->setText(QStringLiteral("Stop"));
    auto *count
        = child<QLineEdit>(window.get(), QRect(192, 560, 49, 28), face("Liberation Sans", 12, true), false);
    count->setReadOnly(true);

    auto *tables = child<QGroupBox>(window.get(), QRect(480, 240, 105, 185), window->font());
    auto *column = new QVBoxLayout(tables);
    auto *group = new QButtonGroup(tables);
    // The id is the table less two: i = 0 gives the caption 1x2 and i = 8 gives 1x10. The buttons
    // get no geometry of their own, as the column layout places them inside the group box.
    for (int i = 0; i < 9; ++i) {
        auto *item = new QRadioButton(QStringLiteral("1x%1").arg(i + 2), tables);
        group->addButton(item, i);
        column->addWidget(item);
    }
    // A button group is exclusive by default, so choosing another table later clears this one.
    group->button(0)->setChecked(true);
    return window;
}

std::unique_ptr<QDialog> makeBareDialog()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Lizenzbedingungen"));
    dialog->move(192, 107);
    dialog->resize(417, 303);
    dialog->setFont(face("Liberation Sans", 8));
    auto *memo = child<QPlainTextEdit>(dialog.get(), QRect(8, 8, 393, 233), dialog->font());
    memo->setPlainText(
        QStringLiteral("Lizenz\n----------\nQuorbel 1x1 ist geistiges Eigentum seiner Urheber,\n"
                       "das Quorbel-Team. Alle Rechte vorbehalten.\n\n\n\n\n\n\n\n\n\n"
                       "© 2026 das Quorbel-Team\nwww.quorbel.example\nkontakt@quorbel.example"));
    child<QPushButton>(dialog.get(), QRect(328, 248, 75, 25), dialog->font())
        ->setText(QStringLiteral("Schließen"));
    return dialog;
}
