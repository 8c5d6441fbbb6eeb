#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormLizenz;
}

// The terms of use, opened from the main window's footer. It is created once
// and only shown and hidden, so what is typed into it stays until exit.
class TFormLizenz : public QDialog {
    Q_OBJECT

public:
    explicit TFormLizenz(QWidget *parent = nullptr);
    ~TFormLizenz() override;

public slots:
    void BtCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFormLizenz> ui;
};

extern TFormLizenz *FormLizenz;
