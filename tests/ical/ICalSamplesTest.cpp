// Calendar files other programs wrote, read field by field: what the diary
// holds of chosen events after the import.

#include "ical/ICalImport.h"
#include "series/SeriesStore.h"
#include "storage/DetailFile.h"
#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"
#include "storage/Stamp.h"
#include "support/DatabaseFixture.h"
#include "support/DiaryRecords.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Expectations are Berlin's wall clock, as the other iCalendar tests'.
const bool kBerlin = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

// Occurrences are counted up to here: an endless series is made on to a
// horizon that moves with the clock.
const int64_t kCountedUntil = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

std::string WallClock(int64_t stamp, bool untimed)
{
    return QDateTime::fromSecsSinceEpoch(stamp, Qt::UTC)
        .toString(untimed ? "yyyy-MM-dd 'day'" : "yyyy-MM-dd hh:mm")
        .toStdString();
}

// One event as the diary should hold it after the import.
struct TRow
{
    const char* File;  // the end of its name
    std::string Summary;
    const char* Start;  // wall clock, "yyyy-MM-dd hh:mm", or "yyyy-MM-dd day" for an all-day event
    const char* End;    // the end stamp on the wall clock, the midnight after an all-day span's last day; "" none
    std::string Place;
    const char* Category;  // "" none
    std::string Notes;
    bool Private;
    const char* Rule;  // of its series; "" for an event of its own
    // Of its series' occurrences, or of the events with its summary, up to
    // 2026: "count: first .. last"; "" when it is alone at its start.
    const char* Occurs;
};

// Exchange's line above and below the meeting's text.
const std::string kDivider(80, '_');

const std::vector<TRow> kRows = {
    // CRLF, folded descriptions with escaped commas and \n.
    {"google_calendar_public_holidays.ics", "Daylight Saving Time ends", "2021-11-07 day", "", "",
     "", "Observance\nTo hide observances, go to Google Calendar Settings > Holidays in United States", false, "",
     "3: 2021-11-07 day .. 2023-11-05 day"},
    {"google_calendar_public_holidays.ics", "Inauguration Day (regional holiday)",
     "2021-01-20 day", "", "", "", "Public holiday in District of Columbia, Maryland, Virginia", false, "", ""},
    // Weekdays in Zurich; the place's \n become spaces.
    {"x_location.ics", "Daily Sync", "2016-10-28 14:00", "2016-10-28 14:30",
     "Roadstar 16 12764 Happyville Denmark", "", "Some Description", false, "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
     "2394: 2016-10-28 14:00 .. 2025-12-31 14:00"},
    // Exchange's zone name, every other day until a UTC end, an empty LOCATION.
    {"o365_meeting.ics", "Testmeeting \u27a1 ignore it!", "2020-11-24 11:00", "2020-11-24 11:30", "",
     "",
     "\n\n\n\n" + kDivider +
         "\nMicrosoft Teams-Besprechung\n\nNehmen Sie teil auf Ihrem Computer oder auf der mobilen App\n"
         "Klicken Sie hier, um an der Besprechung teilzunehmen<https://url>\n\n"
         "Weitere Infos<https://aka.ms/JoinTeamsMeeting> | Besprechungsoptionen<url>\n\n" +
         kDivider + "\n",
     false, "FREQ=DAILY;UNTIL=20201126T110000;INTERVAL=2", "2: 2020-11-24 11:00 .. 2020-11-26 11:00"},
    // All day, a place folded with tabs, a description of one line break.
    {"Outlook2007LineFolds.ics", "Example Calendar Export that Blows Up DDay.iCal",
     "2009-06-21 day", "",
     "The Exceptionally Long Named Meeting Room Whose Name Wraps Over Several Lines When Exported From Leading "
     "Calendar and Office Software Application Microsoft Office 2007",
     "", "\n", false, "", ""},
    // Multi-day all-day events with a stray TZID; Los Angeles defined after the events.
    {"apple_ical.ics", "Multi-day event", "2023-10-15 day", "2023-10-18 00:00", "", "", "", false,
     "", "2: 2023-10-11 day .. 2023-10-15 day"},
    {"apple_ical.ics", "Example", "2022-09-20 18:00", "2022-09-20 20:00", "", "",
     "Test description", false, "", ""},
    {"apple_ical.ics", "Daily", "2022-09-13 18:00", "2022-09-13 19:00", "", "", "", false,
     "FREQ=DAILY;UNTIL=20220926T175959", "13: 2022-09-13 18:00 .. 2022-09-25 18:00"},
    // London in summer time, two alarms.
    {"alarm_thunderbird_snoozed_until_1457.ics", "event with alarms", "2024-10-23 16:00",
     "2024-10-23 17:00", "", "", "", false, "", ""},
    // A category named twice in another case is one category.
    {"sabre_test.ics", "Geschenke einpacken", "2020-12-23 20:30", "2020-12-23 22:30",
     "Arbeitszimmer", "XMas", "", false, "", ""},
    {"sabre_test.ics", "Weihnachten vorbereiten", "2020-12-24 10:00", "2020-12-24 11:00",
     "Wohnzimmer, Zuhause", "XMas", "Baum rein, Einstiehlen und Schm\u00fccken,", false, "", ""},
    // A weekly rule with UTC EXDATEs over a change of offset, and an RDATE
    // on the day of its UNTIL: events of their own.
    {"rdate_falls_on_rrule_until.ics", "Test", "2019-10-29 16:15",
     "2019-10-29 17:45", "Example", "", "", false, "", "8: 2019-10-29 16:15 .. 2020-02-04 16:15"},
    {"rdate_falls_on_rrule_until.ics", "Test", "2020-02-04 16:15",
     "2020-02-04 17:45", "Example", "", "", false, "", "8: 2019-10-29 16:15 .. 2020-02-04 16:15"},
    // Scripts in UTC summaries, all at one start.
    {"languages.ics", "\u05e2\u05b4\u05d1\u05e8\u05b4\u05d9\u05ea", "1997-07-14 19:00",
     "1997-07-15 06:00", "", "", "", false, "", ""},
    {"languages.ics", "\u0926\u0947\u0935\u0928\u093e\u0917\u0930\u0940", "1997-07-14 19:00",
     "1997-07-15 06:00", "", "", "", false, "", ""},
    // Bare dates without VALUE=DATE.
    {"emoji.ics", "\U0001F384", "1997-12-25 day", "", "", "", "", false, "", ""},
    // Escaped commas inside CATEGORIES values.
    {"categories_with_commas.ics", "Test Event with Categories Containing Commas",
     "2014-02-04 15:00", "", "", "Meeting, John", "Other categories: Work, Sarah; Project", false, "", ""},
    // An empty parameter; no VERSION.
    {"broken_ical.ics", "An Event with too many semicolons", "2014-04-09 09:30", "", "", "", "",
     false, "", ""},
    // A fold between the two bytes of a no-break space.
    {"bad_wrapping.ics", "UTF-8 multi-octet sequence test", "2020-09-02 day", "", "", "",
     "Event description that puts a UTF-8 multi-octet sequence right\u00a0here.", false, "", ""},
};

// What each file is reported for.
struct TReports
{
    const char* File;
    std::size_t Refused;
    std::vector<std::string> Reports;  // in this order, each the start of one
};

const std::vector<TReports> kReports = {
    {"event_with_escaped_characters.ics", 1,
     {"event 1: refused: it has no start date that can be read"}},
    {"broken_ical.ics", 0,
     {"line 4: an empty parameter in \"DTSTART;;VALUE=DATE-TIME\"",
      "the calendar has no VERSION: it may not be iCalendar 2.0"}},
    {"bad_wrapping.ics", 0, {"line 11: a folded line splits a UTF-8 character"}},
    // The rest hold nothing to report.
    {"categories_with_commas.ics", 0, {}},
    {"apple_ical.ics", 0, {}},
    {"rdate_falls_on_rrule_until.ics", 0, {}},
    {"google_calendar_public_holidays.ics", 0, {}},
    {"x_location.ics", 0, {}},
    {"o365_meeting.ics", 0, {}},
    {"Outlook2007LineFolds.ics", 0, {}},
    {"alarm_thunderbird_snoozed_until_1457.ics", 0, {}},
    {"sabre_test.ics", 0, {}},
    {"languages.ics", 0, {}},
    {"emoji.ics", 0, {}},
};

class ICalSamplesTest : public TDatabaseFixture
{
protected:
    void SetUp() override
    {
        Folder_ = ORBEKO_ICAL_SAMPLES;
        if (!std::filesystem::is_directory(Folder_))
            GTEST_SKIP() << "no sample calendars in " << Folder_
                         << ": they are kept beside the project (../shared/ical-samples), not in it";
        TDatabaseFixture::SetUp();
        PointRegistryAtDatabase();
    }

    // The one file of the folder whose name ends so; the names begin with
    // the project they come from.
    std::string PathOf(const std::string& ending)
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(Folder_))
            if (entry.path().filename().string().ends_with(ending))
                found.push_back(entry.path().string());
        EXPECT_EQ(found.size(), 1u) << "files ending in " << ending;
        return found.empty() ? Folder_ + "/" + ending : found.front();
    }

    // The file imported into an empty database by Anna.
    TICalImport::TOutcome Import(const std::string& file)
    {
        Db_.reset();
        for (const char* name : {"OBUsers.Ism", "OBAlarms.Ism", "OBCat.Ism", "OBDayEnt.Ism", TDetailFile::FileName})
            std::filesystem::remove(DataFile(name));
        Db_ = Connect();
        Anna_ = TDiaryRecords(*Db_).User("ANNA", "Anna Berg", "ANNA");
        std::ifstream in(PathOf(file), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return TICalImport(*Db_, Anna_).Import(text.str(), QDate(1990, 1, 1), QDate(2030, 12, 31));
    }

    // The fields of the stored event with that summary and start, one line each.
    std::vector<std::string> Stored(const std::string& summary, const std::string& start)
    {
        TDayEntryRec entry;
        std::vector<int64_t> sameSummary;
        std::optional<std::pair<std::string, TDayEntryRec>> found;
        for (TKeyWalk walk = TKeyWalk::All(Db_->DayEntryFile, TOrbekoDB::DayEntryStampKey); walk.Next(entry);) {
            if (FieldString(entry.Description).toStdString() != summary)
                continue;
            const int64_t stamp = IdValue(FieldText(entry.EntryStamp));
            sameSummary.push_back(stamp);
            if (!found && WallClock(stamp, entry.Flags & efUntimed) == start)
                found.emplace(walk.Id(), entry);
        }
        if (!found)
            return {"no event \"" + summary + "\" at " + start};
        const auto& [id, event] = *found;
        const bool untimed = event.Flags & efUntimed;
        const TEventDetails details = Db_->Details.Event(id, event);
        std::string category;
        TCategoryRec record;
        if (FieldText(event.CategoryId) != kNoneId &&
            FindRecord(Db_->CategoryFile, record, TOrbekoDB::CategoryIdKey, FieldText(event.CategoryId)))
            category = FieldString(record.Description).toStdString();
        std::string rule;
        std::vector<int64_t> starts = sameSummary;
        TSeriesStore store(*Db_, TStamp().Seconds());
        if (const std::optional<TOccurrence> link = store.LinkOf(id, event)) {
            // An old series is made 2000 starts at a time; the workstation
            // makes the rest as it runs.
            for (int round = 0; round < 10 && store.ExtendDue() > 0; ++round) {
            }
            rule = store.Read(link->SeriesId)->RRule;
            starts.clear();
            for (const TOccurrence& occurrence : store.Occurrences(link->SeriesId))
                starts.push_back(IdValue(FieldText(occurrence.Entry.EntryStamp)));
        }
        std::erase_if(starts, [](int64_t stamp) { return stamp >= kCountedUntil; });
        std::string occurs;
        if (starts.empty() && !rule.empty())
            occurs = "0";
        else if (starts.size() > 1 || !rule.empty())
            occurs = std::to_string(starts.size()) + ": " + WallClock(starts.front(), untimed) + " .. " +
                     WallClock(starts.back(), untimed);
        return Lines(summary, start,
                     details.EndStamp.empty() ? "" : WallClock(IdValue(details.EndStamp), false),
                     details.Place.toStdString(), category, details.Notes.toStdString(),
                     (event.Flags & efPrivate) != 0, rule, occurs);
    }

    static std::vector<std::string> Lines(const std::string& summary, const std::string& start, const std::string& end,
                                          const std::string& place, const std::string& category,
                                          const std::string& notes, bool hidden, const std::string& rule,
                                          const std::string& occurs)
    {
        return {"summary: " + summary, "start: " + start,    "end: " + end,   "place: " + place,
                "category: " + category, "notes: " + notes, std::string("private: ") + (hidden ? "yes" : "no"),
                "rule: " + rule,         "occurs: " + occurs};
    }

    std::string Folder_;
    std::unique_ptr<TOrbekoDB> Db_;
    std::string Anna_;
};

TEST_F(ICalSamplesTest, ChosenEventsKeepTheirFields)
{
    std::string imported;
    for (const TRow& row : kRows) {
        SCOPED_TRACE(std::string(row.File) + ": " + row.Summary + " at " + row.Start);
        if (imported != row.File) {
            const auto outcome = Import(row.File);
            imported = row.File;
            EXPECT_GT(outcome.Added, 0u) << outcome.Summary();
        }
        EXPECT_EQ(Stored(row.Summary, row.Start),
                  Lines(row.Summary, row.Start, row.End, row.Place, row.Category, row.Notes, row.Private, row.Rule,
                        row.Occurs));
    }
}

// A series in a zone whose summer time begins and ends on other days than
// the diary's: its occurrences keep their time there, an hour apart on the
// diary's wall clock in the weeks between. The diary makes a series on its
// own wall clock at the time of the first start, so these are off by an hour.
TEST_F(ICalSamplesTest, DISABLED_ASeriesInAnotherZoneKeepsItsTimeThere)
{
    const std::vector<TRow> rows = {
        // Los Angeles is on summer time from 12 March 2023, Berlin from 26 March.
        {"apple_ical.ics", "Daily", "2023-03-15 17:00", "2023-03-15 18:00", "", "", "", false,
         "FREQ=DAILY", "1193: 2022-09-26 18:00 .. 2025-12-31 18:00"},
        // Berlin is back on winter time from 29 October 2023, Los Angeles from 5 November.
        {"apple_ical.ics", "Daily", "2023-10-30 17:00", "2023-10-30 18:00", "", "", "", false,
         "FREQ=DAILY", "1193: 2022-09-26 18:00 .. 2025-12-31 18:00"},
    };
    Import(rows[0].File);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Start);
        EXPECT_EQ(Stored(row.Summary, row.Start),
                  Lines(row.Summary, row.Start, row.End, row.Place, row.Category, row.Notes, row.Private, row.Rule,
                        row.Occurs));
    }
}

TEST_F(ICalSamplesTest, FilesAreReportedForWhatTheyGetWrong)
{
    for (const TReports& file : kReports) {
        SCOPED_TRACE(file.File);
        const auto outcome = Import(file.File);
        EXPECT_EQ(outcome.Refused, file.Refused) << outcome.Summary();
        ASSERT_EQ(outcome.Reports.size(), file.Reports.size()) << outcome.Summary();
        for (std::size_t at = 0; at < file.Reports.size(); ++at)
            EXPECT_EQ(outcome.Reports[at].substr(0, file.Reports[at].size()), file.Reports[at]);
    }
}

}  // namespace
