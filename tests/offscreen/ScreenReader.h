#pragma once

class QWidget;

// Asks window's accessibility what a screen reader asks first, so that Qt
// starts passing its accessibility events on; whether it now does. On Linux
// that is the accessibility bus, which a11ybus.sh provides; on Windows the
// window's answer to a UI Automation client.
bool askAsScreenReader(QWidget *window);
