#include "ical/ICalExport.h"
#include "ical/ICalImport.h"
#include "storage/DiaryZone.h"
#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"
#include "support/DatabaseFixture.h"
#include "support/DiaryRecords.h"
#include "support/ProcessZone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Calendar(const std::string& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& uid, const std::string& lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:" + uid + "\r\n" + lines +
           "END:VEVENT\r\n";
}

// The stamp of a wall-clock time.
std::string StampAt(const QDate& date, const QTime& time)
{
    return IdText(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch());
}

// The lines of a calendar that begin with prefix, without their line ends.
std::vector<std::string> Lines(const std::string& calendar, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(calendar);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
    return lines;
}

// A Berlin office's diary read and written on a machine whose zone is UTC,
// as orbeko-admin runs on a server.
class ICalZoneTest : public TDatabaseFixture
{
protected:
    void SetUp() override
    {
        TDatabaseFixture::SetUp();
        PointRegistryAtDatabase();
        Fresh();
    }

    // An empty diary in Berlin with one user.
    void Fresh()
    {
        Records_.reset();
        Db_.reset();
        for (const char* name : {"OBUsers.Ism", "OBAlarms.Ism", "OBCat.Ism", "OBDayEnt.Ism", "OBDetail.Ism"})
            std::filesystem::remove(DataFile(name));
        Db_ = Connect();
        Records_.emplace(*Db_);
        Anna_ = Records_->User("ANNA", "Anna Berg", "ANNA");
        TDiaryZone::Set(*Db_, "Europe/Berlin");
    }

    // The events' wall-clock starts, in time order.
    std::vector<std::string> Starts()
    {
        std::vector<std::string> starts;
        TDayEntryRec entry;
        for (TKeyWalk walk = TKeyWalk::All(Db_->DayEntryFile, TOrbekoDB::DayEntryStampKey); walk.Next(entry);)
            starts.push_back(QDateTime::fromSecsSinceEpoch(IdValue(FieldText(entry.EntryStamp)), Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                 .toStdString());
        return starts;
    }

    TProcessZone Utc_{"UTC"};
    std::unique_ptr<TOrbekoDB> Db_;
    std::optional<TDiaryRecords> Records_;
    std::string Anna_;
};

TEST_F(ICalZoneTest, ImportedTimesAreTheDiarysWallClockAndSkippedOnesAreReported)
{
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "UTC");
    struct TCase
    {
        const char* Name;
        std::string Lines;
        const char* Zone;  // --zone; null: the diary's
        const char* Start;
        std::vector<std::string> Reports;
    };
    const TCase cases[] = {
        {"in UTC", "DTSTART:20250306T083000Z\r\n", nullptr, "2025-03-06 09:30", {}},
        {"in Berlin", "DTSTART;TZID=Europe/Berlin:20250306T093000\r\n", nullptr, "2025-03-06 09:30", {}},
        {"in New York", "DTSTART;TZID=America/New_York:20250306T033000\r\n", nullptr, "2025-03-06 09:30", {}},
        {"floating", "DTSTART:20250306T093000\r\n", nullptr, "2025-03-06 09:30", {}},
        {"in the hour Berlin skips", "DTSTART;TZID=Europe/Berlin:20260329T023000\r\n", nullptr, "2026-03-29 03:30",
         {"event z: 2026-03-29 02:30 does not exist in Europe/Berlin (the clocks go forward): read as "
          "2026-03-29 03:30"}},
        // A wall-clock time without a zone, as a stamp is: taken as it is.
        {"floating in the hour Berlin skips", "DTSTART:20260329T021500\r\n", nullptr, "2026-03-29 02:15", {}},
        // 02:30 EST is 07:30 UTC, 08:30 in Berlin.
        {"in the hour New York skips", "DTSTART;TZID=America/New_York:20260308T023000\r\n", nullptr,
         "2026-03-08 08:30",
         {"event z: 2026-03-08 02:30 does not exist in America/New_York (the clocks go forward): read as "
          "2026-03-08 08:30"}},
        {"--zone UTC", "DTSTART:20250306T083000Z\r\n", "UTC", "2025-03-06 08:30", {}},
        {"--zone Tokyo", "DTSTART;TZID=Europe/Berlin:20250306T093000\r\n", "Asia/Tokyo", "2025-03-06 17:30", {}},
        {"an end in the hour Berlin skips",
         "DTSTART;TZID=Europe/Berlin:20260329T010000\r\nDTEND;TZID=Europe/Berlin:20260329T024500\r\n", nullptr,
         "2026-03-29 01:00",
         {"event z: 2026-03-29 02:45 does not exist in Europe/Berlin (the clocks go forward): read as "
          "2026-03-29 03:45"}},
    };
    for (const TCase& c : cases) {
        Fresh();
        const std::string text = Calendar(Event("z", c.Lines));
        const QDate from(2025, 1, 1);
        const QDate to(2026, 12, 31);
        const TICalImport::TOutcome outcome = c.Zone ? TICalImport(*Db_, Anna_, QTimeZone(c.Zone)).Import(text, from, to)
                                                     : TICalImport(*Db_, Anna_).Import(text, from, to);
        EXPECT_EQ(outcome.Added, 1u) << c.Name << "\n" << outcome.Summary();
        EXPECT_EQ(Starts(), std::vector<std::string>{c.Start}) << c.Name;
        EXPECT_EQ(outcome.Reports, c.Reports) << c.Name;
    }
}

TEST_F(ICalZoneTest, ExportedTimesAreInTheDiarysZoneWithItsRules)
{
    struct TCase
    {
        const char* Name;
        QDate Date;
        QTime Time;
        const char* Diary;
        const char* Zone;  // --zone; null: the diary's
        std::vector<std::string> Zones;  // the VTIMEZONEs' TZIDs
        std::vector<std::string> Start;  // the event's DTSTART
    };
    const TCase cases[] = {
        {"Berlin", QDate(2025, 3, 6), QTime(9, 30), "Europe/Berlin", nullptr, {"TZID:Europe/Berlin"},
         {"DTSTART;TZID=Europe/Berlin:20250306T093000"}},
        {"New York", QDate(2025, 3, 6), QTime(9, 30), "America/New_York", nullptr, {"TZID:America/New_York"},
         {"DTSTART;TZID=America/New_York:20250306T093000"}},
        // Written as it is read, so that every reader takes the same instant.
        {"in the hour Berlin skips", QDate(2026, 3, 29), QTime(2, 30), "Europe/Berlin", nullptr,
         {"TZID:Europe/Berlin"}, {"DTSTART;TZID=Europe/Berlin:20260329T033000"}},
        {"--zone UTC", QDate(2025, 3, 6), QTime(9, 30), "Europe/Berlin", "UTC", {},
         {"DTSTART:20250306T093000Z"}},
        {"--zone New York", QDate(2025, 3, 6), QTime(9, 30), "Europe/Berlin", "America/New_York",
         {"TZID:America/New_York"}, {"DTSTART;TZID=America/New_York:20250306T093000"}},
    };
    for (const TCase& c : cases) {
        Fresh();
        TDiaryZone::Set(*Db_, c.Diary);
        Records_->Event(StampAt(c.Date, c.Time), Anna_, {Anna_}, "Meeting");
        const TICalExport::TOptions options{QDate(2025, 1, 1), QDate(2026, 12, 31), {}, {}};
        const std::string text = c.Zone ? TICalExport(*Db_, QTimeZone(c.Zone)).Export(options)
                                        : TICalExport(*Db_).Export(options);
        EXPECT_EQ(Lines(text, "TZID:"), c.Zones) << c.Name;
        EXPECT_EQ(Lines(text.substr(text.find("BEGIN:VEVENT")), "DTSTART"), c.Start) << c.Name << "\n" << text;
    }
}

// Our own export, read into a new diary in Berlin on a UTC machine, gives
// the stamps it says, and exports as the same text again.
TEST_F(ICalZoneTest, OurOwnExportComesBackAsItWasWritten)
{
    const std::vector<std::pair<QDate, QTime>> stamps = {{QDate(2025, 3, 6), QTime(9, 30)},
                                                         {QDate(2026, 3, 29), QTime(2, 30)},
                                                         {QDate(2026, 10, 25), QTime(2, 30)},
                                                         {QDate(2026, 7, 1), QTime(23, 30)}};
    for (const auto& [date, time] : stamps)
        Records_->Event(StampAt(date, time), Anna_, {Anna_}, "At " + time.toString().toStdString());
    const TICalExport::TOptions options{QDate(2025, 1, 1), QDate(2026, 12, 31), {}, {}};
    const std::string first = TICalExport(*Db_).Export(options);

    Fresh();
    const TICalImport::TOutcome outcome = TICalImport(*Db_, Anna_).Import(first, QDate(2025, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(outcome.Added, stamps.size()) << outcome.Summary();
    EXPECT_TRUE(outcome.Reports.empty()) << outcome.Summary();
    EXPECT_EQ(Starts(), (std::vector<std::string>{"2025-03-06 09:30", "2026-03-29 03:30", "2026-07-01 23:30",
                                                  "2026-10-25 02:30"}));
    EXPECT_EQ(Lines(TICalExport(*Db_).Export(options), "DTSTART;"), Lines(first, "DTSTART;"));
}

}  // namespace
