#pragma once

#include <QObject>

// Shift+F10 opens the focused control's context menu, as the Menu key does.
// Qt on Linux gives the key no meaning, and keyboards without a Menu key
// are common; installed once on the application, it covers every window.
class TContextMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
