#pragma once

#include "seam/Seam.h"

#include <QDateTime>
#include <QTimeZone>

// The diary's wall clock: a seam like the others (see ui/Seam.h).
// Everything that asks "what time is it" asks here, so that tests can set
// the time instead of waiting for it (support/ClockScript.h).
class TClock
{
public:
    virtual ~TClock() = default;

    // Local date and time now, from the current implementation.
    static QDateTime Now();

    // The system clock.
    static TClock& Real();

    // The system clock tells the time in zone from now on: the diary's, once
    // its database is open, when the workstation's own zone is another.
    static void UseZone(const QTimeZone& zone);

protected:
    virtual QDateTime Current() = 0;
};
