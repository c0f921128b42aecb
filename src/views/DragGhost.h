#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QLabel;
class QWidget;

// What a drag shows of the event it moves: a faded picture of its row that
// follows the pointer over the window, beside the tooltip with the time it
// comes to. It takes no mouse events, so the drop still reaches the view
// under it. Gone when the drag ends, and with its owner.
class TDragGhost
{
public:
    TDragGhost() = default;
    TDragGhost(const TDragGhost&) = delete;
    TDragGhost& operator=(const TDragGhost&) = delete;
    ~TDragGhost() { Hide(); }

    // Takes the picture of `area` of `source` (its own coordinates); the
    // pointer held it at `grip` inside that area.
    void Take(QWidget* source, const QRect& area, const QPoint& grip);
    // Shows the picture with the grip at the pointer (global coordinates).
    void Follow(const QPoint& global);
    void Hide();
    bool Visible() const;

    // The object name tests find it by.
    static constexpr const char* ObjectName = "dragGhost";

private:
    QPointer<QWidget> Source_;
    QPixmap Picture_;
    QPoint Grip_;
    QPointer<QLabel> Label_;
};
