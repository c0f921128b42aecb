// An export read back: by libical and the import into an empty database,
// and by another program's library (python3-icalendar).

#include "ical/ICalComponent.h"
#include "ical/ICalExport.h"
#include "ical/ICalImport.h"
#include "series/SeriesStore.h"
#include "storage/DetailFile.h"
#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"
#include "storage/Stamp.h"
#include "support/DatabaseFixture.h"
#include "support/DiaryRecords.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

namespace {

// Berlin's wall clock, as the other iCalendar tests'.
const bool kBerlin = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

int64_t At(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

std::string WallClock(const std::string& stamp)
{
    return QDateTime::fromSecsSinceEpoch(IdValue(stamp), Qt::UTC).toString("yyyy-MM-dd hh:mm").toStdString();
}

class ICalRoundTripTest : public TDatabaseFixture
{
protected:
    void SetUp() override
    {
        TDatabaseFixture::SetUp();
        PointRegistryAtDatabase();
        Db_ = Connect();
        AddUser();
        MakeDiary();
        Text_ = TICalExport(*Db_).Export({QDate(2026, 1, 1), QDate(2026, 6, 30), {}, {}});
    }

    void AddUser()
    {
        Records_.emplace(*Db_);
        Anna_ = Records_->User("ANNA", "Anna Berg", "ANNA");
        Db_->Details.SetUserEmail(Anna_, "anna@example.com");
    }

    // Mondays at nine until 23 February, the second taken out and the third
    // moved to Tuesday at half past ten; two days at a hut; three days off;
    // a night shift at half past two on the night summer time begins.
    void MakeDiary()
    {
        TSeries series;
        series.RRule = "FREQ=WEEKLY;UNTIL=20260223T235959;BYDAY=MO";
        Db_->InitDayEntry(series.Template);
        SetField(series.Template.EntryStamp, IdText(At(1, 5, 9)));
        SetField(series.Template.OwnerId, Anna_);
        SetField(series.Template.AssigneeIds[0], Anna_);
        SetField(series.Template.Description, "Stand-up");
        SetField(series.Template.CategoryId, Records_->Category("Meeting"));
        series.Details.Place = "Room 1";
        series.Duration = 1800;
        TSeriesStore store(*Db_, At(1, 1, 0));
        SeriesId_ = store.Create(series);
        std::vector<TOccurrence> made = store.Occurrences(SeriesId_);
        ASSERT_EQ(made.size(), 8u);
        ASSERT_TRUE(Db_->DayEntryFile.Delete(made[1].EventId));
        Db_->Details.RemoveEvent(made[1].EventId);
        TDayEntryRec moved = made[2].Entry;
        SetField(moved.EntryStamp, IdText(At(1, 20, 10, 30)));
        TEventDetails details = Db_->Details.Event(made[2].EventId, made[2].Entry);
        details.EndStamp = IdText(At(1, 20, 11));
        details.Place = "Room 2";
        Db_->Details.WriteEvent(made[2].EventId, moved, details, &made[2].Entry);
        ASSERT_TRUE(Db_->DayEntryFile.Rewrite(moved, made[2].EventId));
        store.MarkChanged(made[2].EventId, moved);

        Hut_ = Records_->Event(IdText(At(3, 6, 18)), Anna_, {Anna_}, "Hut weekend", efPrivate, Records_->Category("Trip"));
        Write(Hut_, {IdText(At(3, 8, 12)), "H\u00fctte am See", "Bring boots; and food, too\nback by noon"});
        Holidays_ = Records_->Event(IdText(At(4, 14, 0)), Anna_, {Anna_}, "Easter holidays", efUntimed);
        Write(Holidays_, {IdText(At(4, 17, 0)), {}, {}});
        Night_ = Records_->Event(IdText(At(3, 29, 2, 30)), Anna_, {Anna_}, "Night shift");
        Write(Night_, {IdText(At(3, 29, 4)), {}, {}});
    }

    void Write(const std::string& id, const TEventDetails& details)
    {
        TDayEntryRec entry;
        ASSERT_TRUE(FindRecord(Db_->DayEntryFile, entry, TOrbekoDB::DayEntryIdKey, id));
        Db_->Details.WriteEvent(id, entry, details, nullptr);
    }

    // Every event in time order with its fields, and every series with its
    // rule and the starts taken out of it.
    static std::vector<std::string> Diary(TOrbekoDB& db)
    {
        std::vector<std::string> lines;
        TSeriesStore store(db, At(1, 1, 0));
        TDayEntryRec entry;
        for (TKeyWalk walk = TKeyWalk::All(db.DayEntryFile, TOrbekoDB::DayEntryStampKey); walk.Next(entry);) {
            const TEventDetails details = db.Details.Event(walk.Id(), entry);
            std::string line = WallClock(FieldText(entry.EntryStamp)) + ((entry.Flags & efUntimed) ? " day " : " ") +
                               FieldString(entry.Description).toStdString();
            if (!details.EndStamp.empty())
                line += " until " + WallClock(details.EndStamp);
            if (!details.Place.isEmpty())
                line += " at " + details.Place.toStdString();
            if (!details.Notes.isEmpty())
                line += " notes " + QString(details.Notes).replace('\n', '|').toStdString();
            TCategoryRec category;
            if (FieldText(entry.CategoryId) != kNoneId &&
                FindRecord(db.CategoryFile, category, TOrbekoDB::CategoryIdKey, FieldText(entry.CategoryId)))
                line += " [" + FieldString(category.Description).toStdString() + "]";
            if (entry.Flags & efPrivate)
                line += " private";
            if (const std::optional<TOccurrence> link = store.LinkOf(walk.Id(), entry))
                line += " of its series" + std::string(link->Changed ? ", changed, " : " ") + "from " +
                        WallClock(IdText(link->Original));
            lines.push_back(line);
        }
        for (const std::string& id : store.Ids()) {
            std::string line = "series " + store.Read(id)->RRule + " without";
            for (int64_t deleted : store.DeletedStarts(id))
                line += " " + WallClock(IdText(deleted));
            lines.push_back(line);
        }
        return lines;
    }

    std::unique_ptr<TOrbekoDB> Db_;
    std::optional<TDiaryRecords> Records_;
    std::string Anna_;
    std::string SeriesId_;
    std::string Hut_;
    std::string Holidays_;
    std::string Night_;
    std::string Text_;
};

TEST_F(ICalRoundTripTest, LibicalReadsTheExportAndTheImportGivesTheSameDiary)
{
    TICalComponent parsed(icalparser_parse_string(Text_.c_str()));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(icalcomponent_count_errors(parsed.get()), 0) << Text_;
    EXPECT_EQ(icalcomponent_count_components(parsed.get(), ICAL_VEVENT_COMPONENT), 5) << Text_;

    const std::vector<std::string> before = Diary(*Db_);
    const std::vector<std::string> expected = {
        "2026-01-05 09:00 Stand-up until 2026-01-05 09:30 at Room 1 [Meeting] of its series from 2026-01-05 09:00",
        "2026-01-20 10:30 Stand-up until 2026-01-20 11:00 at Room 2 [Meeting] of its series, changed, from "
        "2026-01-19 09:00",
        "2026-01-26 09:00 Stand-up until 2026-01-26 09:30 at Room 1 [Meeting] of its series from 2026-01-26 09:00",
        "2026-02-02 09:00 Stand-up until 2026-02-02 09:30 at Room 1 [Meeting] of its series from 2026-02-02 09:00",
        "2026-02-09 09:00 Stand-up until 2026-02-09 09:30 at Room 1 [Meeting] of its series from 2026-02-09 09:00",
        "2026-02-16 09:00 Stand-up until 2026-02-16 09:30 at Room 1 [Meeting] of its series from 2026-02-16 09:00",
        "2026-02-23 09:00 Stand-up until 2026-02-23 09:30 at Room 1 [Meeting] of its series from 2026-02-23 09:00",
        "2026-03-06 18:00 Hut weekend until 2026-03-08 12:00 at H\u00fctte am See notes Bring boots; and food, "
        "too|back by noon [Trip] private",
        "2026-03-29 02:30 Night shift until 2026-03-29 04:00",
        "2026-04-14 00:00 day Easter holidays until 2026-04-17 00:00",
        "series FREQ=WEEKLY;UNTIL=20260223T235959;BYDAY=MO without 2026-01-12 09:00",
    };
    ASSERT_EQ(before, expected) << "the diary made for the export";

    Records_.reset();
    Db_.reset();
    for (const char* name : {"OBUsers.Ism", "OBAlarms.Ism", "OBCat.Ism", "OBDayEnt.Ism", TDetailFile::FileName})
        std::filesystem::remove(DataFile(name));
    Db_ = Connect();
    AddUser();
    const auto outcome = TICalImport(*Db_, Anna_).Import(Text_, QDate(2026, 1, 1), QDate(2026, 6, 30));
    EXPECT_EQ(outcome.Refused, 0u) << outcome.Summary();
    EXPECT_TRUE(outcome.Reports.empty()) << outcome.Summary();
    // The same but for the night shift: 02:30 does not exist that night,
    // and is read as the offset before the change has it, 03:30 summer time.
    std::vector<std::string> after = before;
    after[8] = "2026-03-29 03:30 Night shift until 2026-03-29 04:00";
    EXPECT_EQ(Diary(*Db_), after) << Text_;
}

// The path of a python3 that has the icalendar module, or none: the
// system's first, where Debian's python3-icalendar goes.
std::optional<QString> PythonWithICalendar()
{
    QStringList candidates = {QStringLiteral("/usr/bin/python3")};
    if (const QString onPath = QStandardPaths::findExecutable("python3"); !onPath.isEmpty())
        candidates.push_back(onPath);
    for (const QString& python : candidates) {
        if (!QFile::exists(python))
            continue;
        QProcess probe;
        probe.start(python, {"-c", "import icalendar"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return std::nullopt;
}

TEST_F(ICalRoundTripTest, PythonICalendarReadsTheExport)
{
    const std::optional<QString> python = PythonWithICalendar();
    if (!python)
        GTEST_SKIP() << "no python3 with the icalendar module (Debian package python3-icalendar): "
                        "the export is not read by a second library here";
    TTempDir folder;
    const std::string path = folder.File("export.ics");
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(Text_.data(), static_cast<qint64>(Text_.size())), static_cast<qint64>(Text_.size()));
    }
    QProcess reader;
    reader.start(*python, {QString::fromUtf8(ORBEKO_ICAL_GOLDEN "/../roundtrip.py"), QString::fromStdString(path)});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    ASSERT_EQ(reader.exitCode(), 0) << errors.toStdString();
    std::vector<std::string> events;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n'))
        if (!line.isEmpty())
            events.push_back(line.toStdString());
    std::sort(events.begin(), events.end());

    const std::string ours = "@" + TICalExport::DatabaseUid(*Db_);
    const std::string series = "series-" + SeriesId_ + ours;
    // Berlin is UTC+1 in winter, UTC+2 from 29 March 03:00; 02:30 that
    // night does not exist and is read with the offset before the gap.
    std::vector<std::string> expected = {
        Hut_ + ours + "\tHut weekend\t20260306T170000Z\t20260308T110000Z\t-\t-\t-",
        Holidays_ + ours + "\tEaster holidays\t20260414\t20260417\t-\t-\t-",
        Night_ + ours + "\tNight shift\t20260329T013000Z\t20260329T020000Z\t-\t-\t-",
        series + "\tStand-up\t20260105T080000Z\t20260105T083000Z\tFREQ=WEEKLY;UNTIL=20260223T225959Z;BYDAY=MO\t"
                 "20260112T080000Z\t-",
        series + "\tStand-up\t20260120T093000Z\t20260120T100000Z\t-\t-\t20260119T080000Z",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(events, expected) << errors.toStdString() << Text_;
}

class ICalGapTest : public TDatabaseFixture
{
};

// A time of day the clock skips where summer time begins stands for the
// instant the offset before the change gives (RFC 5545, 3.3.5), an hour
// later on the clock after it, and the event's report says so; a time the
// clock passes twice, or one without a zone, is taken as it is.
TEST_F(ICalGapTest, ATimeTheClockSkipsIsReadWithTheOffsetBeforeIt)
{
    struct TCase
    {
        const char* Lines;
        const char* Stored;  // start and end on Berlin's wall clock
        std::vector<std::string> Reports;
    };
    const auto skipped = [](const std::string& written, const std::string& zone, const std::string& read) {
        return std::vector<std::string>{"event gap@test: " + written + " does not exist in " + zone +
                                        " (the clocks go forward): read as " + read};
    };
    const TCase cases[] = {
        {"DTSTART;TZID=Europe/Berlin:20260329T023000\r\n", "2026-03-29 03:30",
         skipped("2026-03-29 02:30", "Europe/Berlin", "2026-03-29 03:30")},
        {"DTSTART;TZID=Europe/Berlin:20260329T010000\r\nDTEND;TZID=Europe/Berlin:20260329T024500\r\n",
         "2026-03-29 01:00 until 2026-03-29 03:45", skipped("2026-03-29 02:45", "Europe/Berlin", "2026-03-29 03:45")},
        // New York is on summer time from 8 March 02:00, Berlin not yet: 07:30 UTC.
        {"DTSTART;TZID=America/New_York:20260308T023000\r\n", "2026-03-08 08:30",
         skipped("2026-03-08 02:30", "America/New_York", "2026-03-08 08:30")},
        {"DTSTART;TZID=Europe/Berlin:20261025T023000\r\nDTEND;TZID=Europe/Berlin:20261025T033000\r\n",
         "2026-10-25 02:30 until 2026-10-25 03:30", {}},
        {"DTSTART:20260329T023000\r\n", "2026-03-29 02:30", {}},
    };
    PointRegistryAtDatabase();
    std::unique_ptr<TOrbekoDB> db = Connect();
    const std::string anna = TDiaryRecords(*db).User("ANNA", "Anna Berg", "ANNA");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        const auto outcome = TICalImport(*db, anna).Import(
            std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:gap@test\r\nSUMMARY:Gap\r\n") +
                c.Lines + "END:VEVENT\r\nEND:VCALENDAR\r\n",
            QDate(2026, 1, 1), QDate(2026, 12, 31));
        EXPECT_EQ(outcome.Reports, c.Reports) << outcome.Summary();
        std::vector<std::string> stored;
        std::vector<std::string> ids;
        TDayEntryRec entry;
        for (TKeyWalk walk = TKeyWalk::All(db->DayEntryFile, TOrbekoDB::DayEntryIdKey); walk.Next(entry);) {
            const TEventDetails details = db->Details.Event(walk.Id(), entry);
            stored.push_back(WallClock(FieldText(entry.EntryStamp)) +
                             (details.EndStamp.empty() ? "" : " until " + WallClock(details.EndStamp)));
            ids.push_back(walk.Id());
        }
        for (const std::string& id : ids) {
            ASSERT_TRUE(db->DayEntryFile.Delete(id));
            db->Details.RemoveEvent(id);
        }
        EXPECT_EQ(stored, std::vector<std::string>{c.Stored});
    }
}

// A series imported into a database without the details file makes it,
// and its writes share the import's commits: another connection reads the
// series whole.
TEST_F(ICalGapTest, ASeriesImportedBeforeThereAreDetailsIsStored)
{
    PointRegistryAtDatabase();
    std::unique_ptr<TOrbekoDB> db = Connect();
    const std::string anna = TDiaryRecords(*db).User("ANNA", "Anna Berg", "ANNA");
    ASSERT_FALSE(db->Details.Exists());
    const auto outcome = TICalImport(*db, anna).Import(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:weekly@test\r\nSUMMARY:Weekly\r\n"
        "DTSTART:20260105T090000\r\nDURATION:PT1H\r\nLOCATION:Room 1\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
        "EXDATE:20260112T090000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:once@test\r\nSUMMARY:Once\r\n"
        "DTSTART:20260107T090000\r\nLOCATION:Room 2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(outcome.Added, 4u) << outcome.Summary();
    std::unique_ptr<TOrbekoDB> other = Connect();
    TSeriesStore store(*other, At(1, 1, 0));
    const std::map<std::string, std::string> byUid = store.ByUid();
    ASSERT_EQ(byUid.size(), 1u);
    std::vector<std::string> made;
    TDayEntryRec entry;
    for (TKeyWalk walk = TKeyWalk::All(other->DayEntryFile, TOrbekoDB::DayEntryStampKey); walk.Next(entry);)
        made.push_back(WallClock(FieldText(entry.EntryStamp)) + " " + FieldText(entry.Description) + " at " +
                       other->Details.Event(walk.Id(), entry).Place.toStdString() +
                       (store.LinkOf(walk.Id(), entry) ? " of its series" : ""));
    EXPECT_EQ(made, (std::vector<std::string>{"2026-01-05 09:00 Weekly at Room 1 of its series",
                                              "2026-01-07 09:00 Once at Room 2",
                                              "2026-01-19 09:00 Weekly at Room 1 of its series",
                                              "2026-01-26 09:00 Weekly at Room 1 of its series"}));
}

}  // namespace
