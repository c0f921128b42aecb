#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <stdexcept>
#include <string>

class TOrbekoDB;

// A zone kept with a database that this workstation does not know.
class EDiaryZone : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The time zone of the diary's wall clock. Stamps carry no zone: they are
// the wall clock of the office the diary serves, whichever machine reads
// them, so the zone is kept with the database (in the categories file's
// note, an IANA id) rather than taken from the process. A database made
// before there was one reads as the reader's system zone and is written
// only when an administrator sets it, so a read-only account still works.
class TDiaryZone
{
public:
    // The id kept with the database; empty when it has none. Throws
    // EOrbekoDB when the categories file cannot be read.
    static QByteArray Stored(TOrbekoDB& db);
    // The diary's zone: the one kept, else the system's. Throws EDiaryZone
    // when the one kept is unknown here, EOrbekoDB as Stored does.
    static QTimeZone Of(TOrbekoDB& db);
    // Keeps id as the diary's zone. Throws EDiaryZone for an id this
    // workstation does not know, EOrbekoDB when the file cannot be written.
    static void Set(TOrbekoDB& db, const QByteArray& id);
    // Gives a new database the system's zone unless it has one.
    static void Make(TOrbekoDB& db);

    // The zone an id names; EDiaryZone naming the id when it is unknown.
    static QTimeZone Named(const QByteArray& id);

    // The instant a wall-clock time stands for in zone. A time its clocks
    // skip (when they go forward) is read with the offset before the skip,
    // as RFC 5545 reads it, so 02:30 on the morning they go from 02:00 to
    // 03:00 is 03:30.
    static QDateTime Instant(const QDate& date, const QTime& time, const QTimeZone& zone);
};
