#include "views/DragGhost.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace {

// Faded enough that the day beneath still reads through it.
constexpr double kOpacity = 0.6;

}  // namespace

void TDragGhost::Take(QWidget* source, const QRect& area, const QPoint& grip)
{
    Hide();
    Source_ = source;
    Grip_ = grip;
    const QPixmap row = source->grab(area);
    Picture_ = QPixmap(row.size());
    Picture_.setDevicePixelRatio(row.devicePixelRatio());
    Picture_.fill(Qt::transparent);
    QPainter painter(&Picture_);
    painter.setOpacity(kOpacity);
    painter.drawPixmap(0, 0, row);
    painter.setOpacity(1.0);
    painter.setPen(QPen(source->palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.drawRect(QRect(QPoint(0, 0), area.size()).adjusted(0, 0, -1, -1));
}

void TDragGhost::Follow(const QPoint& global)
{
    if (!Source_ || Picture_.isNull())
        return;
    QWidget* window = Source_->window();
    if (!Label_) {
        // A child of the window, above the views: a window of its own
        // would take the focus, and Esc with it, from the view.
        Label_ = new QLabel(window);
        Label_->setObjectName(QString::fromLatin1(ObjectName));
        Label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        Label_->setPixmap(Picture_);
        Label_->resize(Picture_.deviceIndependentSize().toSize());
    }
    Label_->move(window->mapFromGlobal(global) - Grip_);
    Label_->show();
    Label_->raise();
}

void TDragGhost::Hide()
{
    delete Label_.data();
    Picture_ = {};
}

bool TDragGhost::Visible() const
{
    return Label_ && Label_->isVisible();
}
