/*
 * Sets up the terms dialog from its form and returns the keyboard focus to Memo1 at every showing.
 */
#include "UnitmainLizenz.h"

#include "ui_UnitmainLizenz.h"
#include "widgets/ProgramIcon.h"
#include "widgets/WindowPlacement.h"

TFormLizenz *FormLizenz = nullptr;

TFormLizenz::TFormLizenz(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFormLizenz>())
{
    ui->setupUi(this);
    setWindowIcon(programIcon());
    placeWindow(this, QRect(192, 107, 417, 303));
}

TFormLizenz::~TFormLizenz()
{
    // Cleared so that it does not dangle; a pointer to another instance is kept.
    if (FormLizenz == this)
        FormLizenz = nullptr;
}

void TFormLizenz::BtCloseClick()
{
    close();
}

void TFormLizenz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->Memo1->setFocus();
}
