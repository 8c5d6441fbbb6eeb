/*
 * Builds one radio button per string and leaves the selection to a QButtonGroup, where a button's
 * id is its item's index. Selecting by click or by setItemIndex() ends in the same idToggled
 * signal. That signal moves the focus proxy to the checked button.
 */
#include "RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_buttons(new QButtonGroup(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A change also reports the button that lost the selection; only the newly checked one
        // matters.
        if (checked)
            followSelection();
    });
}

QStringList RadioGroup::items() const
{
    return m_items;
}

void RadioGroup::setItems(const QStringList &items)
{
    // Read before the buttons are deleted, as the checked id goes with them.
    const int keep = itemIndex();
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    m_items = items;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new QRadioButton(m_items.at(i), this);
        button->setObjectName(QStringLiteral("item%1").arg(i));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_buttons->addButton(button, i);
        layout()->addWidget(button);
    }
    // With index 2 selected, a new list of four keeps 2 and a list of two falls back to 0; on the
    // first fill keep is -1, which also gives 0.
    setItemIndex(keep >= 0 && keep < m_items.size() ? keep : 0);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index without a button leaves the selection as it is.
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
}

void RadioGroup::followSelection()
{
    // Tab into the group lands on the selected item, as in a native radio group.
    setFocusProxy(m_buttons->checkedButton());
}
