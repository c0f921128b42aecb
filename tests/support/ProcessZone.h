#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Puts the process in another time zone (TZ) while it lives, then back.
class TProcessZone
{
public:
    explicit TProcessZone(const char* zone) : HadZone_(qEnvironmentVariableIsSet("TZ")), Former_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TProcessZone()
    {
        if (HadZone_)
            qputenv("TZ", Former_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TProcessZone(const TProcessZone&) = delete;
    TProcessZone& operator=(const TProcessZone&) = delete;

private:
    const bool HadZone_;
    const QByteArray Former_;
};
