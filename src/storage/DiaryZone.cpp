#include "storage/DiaryZone.h"

#include "storage/OrbekoDB.h"

#include <algorithm>

namespace {

constexpr const char* kZoneMarker = "orbeko-zone:";

}  // namespace

QByteArray TDiaryZone::Stored(TOrbekoDB& db)
{
    std::string note;
    if (!db.CategoryFile.ReadNote(note))
        throw EOrbekoDB("Unable to read the diary's time zone from " + db.FilePath(TOrbekoDB::CategoryFileName) +
                        "\r\r" + db.CategoryFile.StatusText());
    if (note.rfind(kZoneMarker, 0) != 0)
        return {};
    return QByteArray::fromStdString(note.substr(std::string(kZoneMarker).size()));
}

QTimeZone TDiaryZone::Of(TOrbekoDB& db)
{
    const QByteArray stored = Stored(db);
    if (stored.isEmpty())
        return QTimeZone::systemTimeZone();
    if (!QTimeZone::isTimeZoneIdAvailable(stored))
        throw EDiaryZone("The diary's time zone \"" + stored.toStdString() + "\", kept in " +
                         db.FilePath(TOrbekoDB::CategoryFileName) +
                         ", is unknown to this workstation: its time zone data may be too old. An administrator "
                         "can set the zone again.");
    return QTimeZone(stored);
}

QTimeZone TDiaryZone::Named(const QByteArray& id)
{
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        throw EDiaryZone("\"" + id.toStdString() + "\" is no time zone known here (an IANA name such as "
                         "\"Europe/Berlin\")");
    return QTimeZone(id);
}

void TDiaryZone::Set(TOrbekoDB& db, const QByteArray& id)
{
    Named(id);
    if (!db.CategoryFile.WriteNote(kZoneMarker + id.toStdString()))
        throw EOrbekoDB("Unable to keep the diary's time zone in " + db.FilePath(TOrbekoDB::CategoryFileName) +
                        "\r\r" + db.CategoryFile.StatusText());
}

void TDiaryZone::Make(TOrbekoDB& db)
{
    // A system zone Qt cannot name (a POSIX TZ rule) is kept as none: the
    // database then reads as its readers' zone, as an older one does.
    const QByteArray system = QTimeZone::systemTimeZoneId();
    if (Stored(db).isEmpty() && QTimeZone::isTimeZoneIdAvailable(system))
        Set(db, system);
}

QDateTime TDiaryZone::Instant(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    const QDateTime exact(date, time, zone);
    if (exact.isValid() || !zone.isValid())
        return exact;
    // Skipped: of the offsets either side of the skip, the earlier is the
    // smaller one (the clocks went forward). Each is found at the instant
    // the time would be with the other.
    const qint64 naive = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    const auto offsetAt = [&zone](qint64 seconds) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()));
    };
    const int one = offsetAt(naive - offsetAt(naive));
    const int other = offsetAt(naive - one);
    return QDateTime::fromSecsSinceEpoch(naive - std::min(one, other), zone);
}
