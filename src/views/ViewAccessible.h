#pragma once

// The accessible interfaces of the calendar views, which paint much of what
// they show: the week as a named group, each day's header as static text
// with its date, and the month's days (TMonthViewAccessible).
class TViewAccessible
{
public:
    // Makes them known to Qt; once is enough, and every view calls it.
    static void Install();
};
