#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class PictureBox;

namespace Ui {
class TForm1;
}

// The drill state and the picture table live in the unit, not in the window.
namespace UnitMainQuorbel {

extern int reihe;
extern int bild_nr;
extern int richtige;
extern int eingabe;

// [table 0..10][factor 0..10]; rows 0 and 1 stay empty.
extern QString bild_tabelle[11][11];

void bild_tabelle_fuellen();

// The answer as a number: optional blanks around an optional sign and
// decimal digits, within 32 bits. Anything else gives -1.
int zahl_aus_text(QStringView text);

// For tests that replay a run: the drill's generator starts again from
// startwert, and Start no longer reseeds it from the clock. The program
// never calls this.
void zufall_festlegen(std::uint32_t startwert);

} // namespace UnitMainQuorbel

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

public slots:
    void BtStartClick();
    void BtStopClick();
    void Edit1KeyPress(QChar &key);
    void Label3Click();

public:
    void get_bild_nr();

private:
    void FormCreate();
    void Eingabe_zahl();
    // lead is what a screen reader says before the exercise, such as that
    // the answer before it was right.
    void Zahlen_Anzeigen(const QString &lead = QString());
    bool bild_laden(PictureBox *box, const QString &pfad);

    std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1 *Form1;
