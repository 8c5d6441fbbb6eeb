#include "UnitMainQuorbel.h"

#include "Bildkatalog.h"
#include "licence/UnitmainLizenz.h"
#include "ui_UnitMainQuorbel.h"
#include "widgets/Announcer.h"
#include "widgets/BitmapFile.h"
#include "widgets/CaptionFit.h"
#include "widgets/ErrorBox.h"
#include "widgets/ProgramIcon.h"
#include "widgets/WindowPlacement.h"

#include <chrono>
#include <limits>
#include <random>

namespace UnitMainQuorbel {

int reihe = 0;
int bild_nr = 0;
int richtige = 0;
int eingabe = 0;

QString bild_tabelle[11][11];

void bild_tabelle_fuellen()
{
    using namespace Bildkatalog;
    for (int r = kleinsteReihe; r <= groessteReihe; ++r)
        for (int f = 1; f <= groessterFaktor; ++f)
            bild_tabelle[r][f] = pfad(uebungsBild(r, f));
    for (int r = kleinsteReihe; r <= groessteReihe; ++r)
        bild_tabelle[r][0] = pfad(nullBild());
}

int zahl_aus_text(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype at = 0;
    qsizetype end = text.size();
    while (at < end && blank(text[at]))
        ++at;
    while (end > at && blank(text[end - 1]))
        --end;

    bool negative = false;
    if (at < end && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    if (at == end)
        return -1;

    // One past the largest magnitude, so that -2147483648 still fits.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; at < end; ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return -1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return -1;
    return int(value);
}

} // namespace UnitMainQuorbel

using namespace UnitMainQuorbel;

TForm1 *Form1 = nullptr;

namespace {
constexpr QRect designedFrame(871, 200, 603, 670);

std::mt19937 zufall;
bool zufall_fest = false;

bool istZwischenziel(int anzahl)
{
    return anzahl == 5 || anzahl == 10 || anzahl == 15 || anzahl == 20;
}

constexpr int ziel = 25;

// The exercise as a screen reader speaks it well: words, not "·" and "=".
QString aufgabeInWorten()
{
    return QStringLiteral("Wie viel ist %1 mal %2?").arg(bild_nr).arg(reihe);
}

// What the answer box says after an answer: a screen reader leaves "??"
// unsaid, and the same exercise after a right answer must not sound like a
// wrong one.
const QString richtigGesagt = QStringLiteral("Richtig!");
const QString falschGesagt = QStringLiteral("Noch nicht richtig.");

// Qt 6.8 tells screen readers of every description set, the same one again
// included, and a reader that does not compare would say it twice: once for
// the description and once for the announcement that says it again.
void beschreiben(QWidget *control, const QString &text)
{
    if (control->accessibleDescription() != text)
        control->setAccessibleDescription(text);
}
} // namespace

void UnitMainQuorbel::zufall_festlegen(std::uint32_t startwert)
{
    zufall.seed(startwert);
    zufall_fest = true;
}

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    setWindowIcon(programIcon());
    // Labels size themselves to their captions; a substitute font may need a
    // little more room than the designed one, never less.
    for (QLabel *label : findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        growToCaptionWhenShown(label);
    placeWindow(this, designedFrame);
    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    ErrorBox::guarded([&] {
        setWindowTitle(QStringLiteral(" Quorbel"));
        bild_tabelle_fuellen();
        bild_laden(ui->Image1, Bildkatalog::pfad(Bildkatalog::startBild()));
        richtige = 0;
    });
}

bool TForm1::bild_laden(PictureBox *box, const QString &pfad)
{
    try {
        box->loadFromFile(pfad, Bildkatalog::beschreibung(pfad));
        return true;
    } catch (const PictureError &error) {
        ErrorBox::report(error.message());
        return false;
    }
}

// A picture that fails to load is reported and its box keeps what it had;
// the handlers go on, so the screen, the count and the exercise always agree.
void TForm1::BtStartClick()
{
    ErrorBox::guarded([&] {
        ui->RadioGroup1->hide();
        if (!zufall_fest)
            zufall.seed(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
        for (QWidget *w : { ui->Label1, ui->Lb3, ui->Lb4, ui->Lb5, ui->Lb6 })
            w->show();
        ui->Edit2->show();
        ui->BtStop->show();
        // The answer box takes the focus before the button that has it goes:
        // hiding a focused control hands the focus on to the next one, and a
        // screen reader would say that one in passing.
        ui->Edit1->show();
        ui->Edit1->setFocus();
        ui->BtStart->hide();
        get_bild_nr();
        ui->Edit1->setText(QStringLiteral("?"));
        ui->Edit1->setFocus();
        ui->Edit1->selectAll();
        ui->Edit2->setText(QString::number(richtige));
        reihe = ui->RadioGroup1->itemIndex() + 2;
        ui->Lb5->setText(QString::number(reihe));
        Zahlen_Anzeigen();
    });
}

void TForm1::BtStopClick()
{
    ErrorBox::guarded([&] {
        bild_laden(ui->Image1, Bildkatalog::pfad(Bildkatalog::startBild()));
        ui->BtStart->setText(QStringLiteral("Start"));
        ui->BtStart->setAccessibleDescription(QString());
        ui->BtStart->show();
        for (QWidget *w : { ui->Label1, ui->Lb3, ui->Lb4, ui->Lb5, ui->Lb6 })
            w->hide();
        ui->Edit2->hide();
        // The answer box goes first, so that the focus leaves "Stop" straight
        // for "Start" and passes no other control on its way.
        ui->Edit1->hide();
        ui->BtStop->hide();
        ui->RadioGroup1->show();
        ui->Image1->show();
        ui->Image2->hide();
        richtige = 0;
    });
}

void TForm1::Edit1KeyPress(QChar &key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    ErrorBox::guarded([&] { Eingabe_zahl(); });
}

void TForm1::get_bild_nr()
{
    std::uniform_int_distribution<int> faktor(0, 10);
    bild_nr = faktor(zufall);
    // A 0 gets one more draw, which stands: factor 0 comes once in 121 exercises.
    if (bild_nr == 0)
        bild_nr = faktor(zufall);
}

void TForm1::Zahlen_Anzeigen(const QString &lead)
{
    ui->Image1->hide();
    ui->Image2->show();
    bild_laden(ui->Image2, bild_tabelle[reihe][bild_nr]);
    ui->Lb3->setText(QString::number(bild_nr));
    // In one go: a screen reader says each new description of the focused box.
    beschreiben(ui->Edit1, lead.isEmpty() ? aufgabeInWorten() : lead + u' ' + aufgabeInWorten());
}

void TForm1::Eingabe_zahl()
{
    eingabe = zahl_aus_text(ui->Edit1->text());
    if (reihe * bild_nr != eingabe) {
        ui->Edit1->setText(QStringLiteral("??"));
        ui->Edit1->selectAll();
        // The box's description says it too, so that the box read again
        // later says why it holds "??".
        beschreiben(ui->Edit1, falschGesagt + u' ' + aufgabeInWorten());
        announce(ui->Edit1, ui->Edit1->accessibleDescription());
        return;
    }

    ++richtige;
    ui->Edit2->setText(QString::number(richtige));
    if (istZwischenziel(richtige)) {
        bild_laden(ui->Image1, Bildkatalog::pfad(Bildkatalog::belohnungsBild(richtige)));
        ui->BtStart->setText(QStringLiteral("Weiter"));
        ui->BtStart->show();
        // As at Start: the focus moves before the answer box that has it goes.
        focusSaying(ui->BtStart,
            QStringLiteral("%1 Richtige! Weiter geht es mit der nächsten Aufgabe.").arg(richtige));
        ui->Edit1->hide();
        for (QWidget *w : { ui->Lb3, ui->Lb4, ui->Lb5, ui->Lb6 })
            w->hide();
        ui->Image1->show();
        ui->Image2->hide();
    } else if (richtige == ziel) {
        bild_laden(ui->Image1, Bildkatalog::pfad(Bildkatalog::belohnungsBild(ziel)));
        ui->BtStart->setText(QStringLiteral("Start"));
        ui->BtStart->show();
        focusSaying(ui->BtStart,
            QStringLiteral(
                "%1 Richtige! Die Runde ist geschafft. Start beginnt die gleiche Reihe noch einmal.")
                .arg(ziel));
        ui->BtStop->hide();
        for (QWidget *w : { ui->Lb3, ui->Lb4, ui->Lb5, ui->Lb6, ui->Label1 })
            w->hide();
        ui->Edit1->hide();
        ui->Edit2->hide();
        richtige = 0;
        ui->Image1->show();
        ui->Image2->hide();
    } else {
        get_bild_nr();
        Zahlen_Anzeigen(richtigGesagt);
        // Edit1's black text is fixed beside its yellow in its style sheet, from
        // creation on, so a dark desktop's palette never reaches it.
        ui->Edit1->setFocus();
        ui->Edit1->setText(QStringLiteral("?"));
        ui->Edit1->selectAll();
        announce(ui->Edit1, ui->Edit1->accessibleDescription());
    }
}

void TForm1::Label3Click()
{
    ErrorBox::guarded([&] {
        if (!FormLizenz)
            return;
        FormLizenz->exec();
        // The dialog has no parent to hand the focus back to, so take it back
        // ourselves: the focus widget of the run is still ours.
        activateWindow();
    });
}
