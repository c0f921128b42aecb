#include "storage/Clock.h"

#include <mutex>
#include <optional>

namespace {

class TSystemClock : public TClock
{
public:
    void UseZone(const QTimeZone& zone)
    {
        const std::lock_guard<std::mutex> hold(Lock_);
        // The system's own zone stays local time, as it always was.
        if (zone.isValid() && zone != QTimeZone::systemTimeZone())
            Zone_ = zone;
        else
            Zone_.reset();
    }

protected:
    QDateTime Current() override
    {
        const std::lock_guard<std::mutex> hold(Lock_);
        return Zone_ ? QDateTime::currentDateTimeUtc().toTimeZone(*Zone_) : QDateTime::currentDateTime();
    }

private:
    std::mutex Lock_;
    std::optional<QTimeZone> Zone_;
};

TSystemClock& System()
{
    static TSystemClock real;
    return real;
}

}  // namespace

QDateTime TClock::Now()
{
    return TSeam<TClock>::Current().Current();
}

TClock& TClock::Real()
{
    return System();
}

void TClock::UseZone(const QTimeZone& zone)
{
    System().UseZone(zone);
}
