#include "ScreenReader.h"

#include <QAccessible>
#include <QWidget>

#include <windows.h>

bool askAsScreenReader(QWidget *window)
{
    // A UI Automation client's first question to a window: WM_GETOBJECT for
    // the root of its tree (UiaRootObjectId in uiautomationcoreapi.h).
    constexpr LPARAM uiaRootObjectId = -25;
    SendMessageW(reinterpret_cast<HWND>(window->winId()), WM_GETOBJECT, 0, uiaRootObjectId);
    return QAccessible::isActive();
}
