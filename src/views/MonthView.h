#pragma once

#include "storage/Stamp.h"
#include "views/CalendarView.h"
#include "views/DayEntries.h"
#include "views/DragGhost.h"

#include <QDate>

#include <array>
#include <string>

// One month as six weeks of seven days from Monday, each day listing as
// many of its events as fit and how many more there are. A click selects a
// day, the arrow keys move the selection, a double-click or Enter opens the
// day (OnOpenDay). The view selects days, not events: the commands on a
// selected event have nothing to work on here. An event's line dragged onto
// another day moves the event there at its own time, through
// OnWantMayMoveEntry and OnWantMoveEntry; Esc lets it go.
class TMonthView : public TCalendarView
{
    Q_OBJECT

public:
    static constexpr int Weeks = 6;
    static constexpr int DayCount = Weeks * 7;

    explicit TMonthView(QWidget* parent = nullptr);

    // The selected day is to be shown on its own.
    TNotifyEvent OnOpenDay;

    // The first day of the grid, a Monday, and the selected day.
    QDate FirstDay() const { return First_; }
    QDate SelectedDay() const { return Stamp_.AsDateTime().date(); }
    // Where the events of the grid's day `index` (0 .. DayCount - 1) are
    // drawn, and how many of them fit there.
    QRect DayRect(int index) const;
    int FittingEntries(int index) const;
    const TDayEntries& Entries(int index) const { return Days_.at(static_cast<std::size_t>(index)); }
    // The grid's day `index` in words: its date, how many events and what
    // each of them shows, as a screen reader says it.
    QString SpokenDay(int index) const;
    // The month shown, as its title reads: "December 2026".
    QString Title() const;
    // The grid's day under a point, or -1.
    int DayAt(const QPoint& point) const;
    // Where line `entry` of the grid's day `index` is drawn; empty when
    // it does not fit.
    QRect EntryRect(int index, int entry) const;

    // While a drag is under way: the day and time the event would take.
    bool Dragging() const { return Drag_.Active; }
    QString DragText() const;
    const TDragGhost& Ghost() const { return Ghost_; }

    void ShowDate(const QDateTime& value) override;
    // Whole months; the day of the month is kept where the month has it.
    void Step(int pages) override;
    QDateTime CurrentDateTime() const override { return Stamp_.AsDateTime(); }
    std::string CurrentDateText() const override { return Stamp_.StampText(); }
    // The first and last day of the month shown.
    std::pair<QDate, QDate> DefaultRange() const override;
    std::string SelectedId() const override { return kNoneId; }
    std::string SelectedOwnerId() const override { return kNoneId; }
    std::string SelectedDescription() const override { return {}; }
    void Reload() override;
    void Refresh() override { Reload(); }
    TDisplayOptions DisplayOptions() const override { return Options_; }
    void SetDisplayOptions(const TDisplayOptions& options) override;

    void SetListColor(const QColor& color);
    void SetHeaderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Moves the selection to day, showing its month when the grid does not
    // hold it; a day the stamps refuse is not selected.
    void Select(const QDate& day);
    int LineHeight() const;
    int TitleHeight() const;
    int HeaderHeight() const;
    void PaintDay(QPainter& painter, int index);
    // One entry's line: time, glyphs, category mark, description, assignees.
    void PaintEntry(QPainter& painter, const TDayEntries& entries, int entry, const QRect& line);

    struct TDrag
    {
        std::string Id;  // none pressed
        int64_t Start = 0;
        int64_t End = 0;  // 0: none
        QDate Day;        // the day it was taken from
        bool Untimed = false;
        QPoint From;
        bool Active = false;
        QDate Target;  // the day under the pointer; invalid off the grid
    };
    // Takes the press on an entry's line as the start of a drag, when its
    // event may be moved.
    void PressEntry(const QPoint& at);
    void CancelDrag();
    // The days from the event's day to the one under the pointer.
    int64_t DragDays() const;

    TDrag Drag_;
    TDragGhost Ghost_;
    TStamp Stamp_;  // the selected day, at the time of day the user works at
    QDate First_;
    std::array<TDayEntries, DayCount> Days_;
    TDisplayOptions Options_;
    QColor ListColor_;
    QColor HeaderColor_;
};
