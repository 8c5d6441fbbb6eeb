#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A group of radio buttons in one column, spread over the group's height,
// that always has exactly one item selected and reports it by index.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit RadioGroup(QWidget *parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList &items);

    int itemIndex() const;
    void setItemIndex(int index);

private:
    void followSelection();

    QButtonGroup *m_buttons;
    QStringList m_items;
};
