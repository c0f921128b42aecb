#include "ical/ICalExport.h"
#include "ical/ICalImport.h"
#include "series/SeriesStore.h"
#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"
#include "storage/Stamp.h"
#include "support/DatabaseFixture.h"
#include "support/DiaryRecords.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Berlin, where a winter day is UTC+1.
const bool kBerlin = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

std::string Calendar(const std::string& inside)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + inside + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& uid, const std::string& summary, const std::string& lines)
{
    return "BEGIN:VEVENT\r\n" + (uid.empty() ? std::string() : "UID:" + uid + "\r\n") + "SUMMARY:" + summary +
           "\r\n" + lines + "END:VEVENT\r\n";
}

std::string Alarm(const std::string& lines)
{
    return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n" + lines + "END:VALARM\r\n";
}

std::string WallClock(const std::string& stamp)
{
    return QDateTime::fromSecsSinceEpoch(IdValue(stamp), Qt::UTC).toString("MM-dd hh:mm").toStdString();
}

// Anna and Bert hold no rights beyond adding events; Mona may change
// others' events, Ada administers.
class ICalOwnersTest : public TDatabaseFixture
{
protected:
    void SetUp() override
    {
        TDatabaseFixture::SetUp();
        PointRegistryAtDatabase();
        Db_ = Connect();
        Records_.emplace(*Db_);
        Anna_ = Records_->User("ANNA", "Anna Berg", "ANNA", urAddEntries);
        Bert_ = Records_->User("BERT", "Bert Olsen", "BERT", urAddEntries);
        Mona_ = Records_->User("MONA", "Mona Lind", "MONA", urAddEntries | urModifyOthers);
        Ada_ = Records_->User("ADA", "Ada Kern", "ADA", urAddEntries | urAdminister);
        Db_->Details.SetUserEmail(Bert_, "bert@example.com");
        Db_->Details.SetUserEmail(Anna_, "anna@example.com");
    }

    // No events, series or alarms.
    void Empty()
    {
        TSeriesStore store(*Db_, TStamp().Seconds());
        for (const std::string& id : store.Ids())
            ASSERT_EQ(store.DeleteAll(id), TSeriesStore::TResult::Done);
        std::vector<std::string> ids;
        TDayEntryRec entry;
        for (TKeyWalk walk = TKeyWalk::All(Db_->DayEntryFile, TOrbekoDB::DayEntryIdKey); walk.Next(entry);)
            ids.push_back(walk.Id());
        for (const std::string& id : ids) {
            ASSERT_TRUE(Db_->DayEntryFile.Delete(id));
            Db_->Details.RemoveEvent(id);
        }
        ids.clear();
        TAlarmRec alarm;
        for (TKeyWalk walk = TKeyWalk::All(Db_->AlarmFile, TOrbekoDB::AlarmIdKey); walk.Next(alarm);)
            ids.push_back(walk.Id());
        for (const std::string& id : ids)
            ASSERT_TRUE(Db_->AlarmFile.Delete(id));
    }

    std::string Name(const std::string& id)
    {
        TUserRec user;
        return FindRecord(Db_->UserFile, user, TOrbekoDB::UserIdKey, id) ? FieldText(user.UserName) : id;
    }

    // Every event as "OWNER MM-dd hh:mm summary", in time order, with its
    // place when it has one.
    std::vector<std::string> Events()
    {
        std::vector<std::string> lines;
        TDayEntryRec entry;
        for (TKeyWalk walk = TKeyWalk::All(Db_->DayEntryFile, TOrbekoDB::DayEntryStampKey); walk.Next(entry);) {
            std::string line = Name(FieldText(entry.OwnerId)) + " " + WallClock(FieldText(entry.EntryStamp)) + " " +
                               FieldText(entry.Description);
            if (const QString place = Db_->Details.Event(walk.Id(), entry).Place; !place.isEmpty())
                line += " at " + place.toStdString();
            lines.push_back(line);
        }
        return lines;
    }

    // Every alarm as "USER MM-dd hh:mm summary of its event", in due order.
    std::vector<std::string> Alarms()
    {
        std::vector<std::string> lines;
        TAlarmRec alarm;
        for (TKeyWalk walk = TKeyWalk::All(Db_->AlarmFile, TOrbekoDB::AlarmStampKey); walk.Next(alarm);) {
            TDayEntryRec entry;
            EXPECT_TRUE(FindRecord(Db_->DayEntryFile, entry, TOrbekoDB::DayEntryIdKey, FieldText(alarm.EntryId)));
            lines.push_back(Name(FieldText(alarm.UserId)) + " " + WallClock(FieldText(alarm.AlarmStamp)) + " " +
                            FieldText(entry.Description));
        }
        return lines;
    }

    TICalImport::TOutcome Import(const std::string& user, const std::string& text)
    {
        return TICalImport(*Db_, user).Import(text, QDate(2025, 3, 1), QDate(2025, 3, 31));
    }

    std::unique_ptr<TOrbekoDB> Db_;
    std::optional<TDiaryRecords> Records_;
    std::string Anna_, Bert_, Mona_, Ada_;
};

// Anna imports a file, then another user imports the same file or a later
// one: an event is found only among those he can see, by its UID (another
// program's, which Anna's event keeps) else by start and summary, and
// changed only when he may change it.
TEST_F(ICalOwnersTest, ASecondImportFindsOnlyWhatTheUserSeesAndChangesOnlyWhatHeMay)
{
    const std::string meeting = Event("meet@other", "Meeting", "DTSTART:20250306T100000\r\nLOCATION:Room 1\r\n");
    const std::string moved = Event("meet@other", "Meeting moved", "DTSTART:20250306T140000\r\nLOCATION:Room 2\r\n");
    const std::string secret = Event("meet@other", "Meeting", "DTSTART:20250306T100000\r\nCLASS:PRIVATE\r\n");
    const std::string bare = Event("", "Meeting", "DTSTART:20250306T100000\r\n");
    const std::string bareSecret = Event("", "Meeting", "DTSTART:20250306T100000\r\nCLASS:PRIVATE\r\n");
    const std::string weekly = Event("week@other", "Weekly", "DTSTART:20250303T090000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n");
    const std::string weeklyLater =
        Event("week@other", "Weekly later", "DTSTART:20250303T100000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n");
    struct TCase
    {
        const char* Why;
        std::string First;  // imported by Anna
        std::string Second;
        std::string Who;  // imports the second
        std::string Summary;
        std::vector<std::string> Events;
    };
    const std::string refused = "Added 0 events, skipped 0 already in the diary, refused 1.\r"
                                "event meet@other: refused: it would change an event of Anna Berg, which you may "
                                "not change";
    const std::vector<TCase> cases = {
        {"Bert sees it: nothing new", meeting, meeting, Bert_,
         "Added 0 events, skipped 1 already in the diary, refused 0.", {"ANNA 03-06 10:00 Meeting at Room 1"}},
        {"Bert cannot see it: his own", secret, secret, Bert_, "Added 1 event, skipped 0 already in the diary, refused 0.",
         {"ANNA 03-06 10:00 Meeting", "BERT 03-06 10:00 Meeting"}},
        {"an administrator sees it", secret, secret, Ada_, "Added 0 events, skipped 1 already in the diary, refused 0.",
         {"ANNA 03-06 10:00 Meeting"}},
        {"Bert may not change it", meeting, moved, Bert_, refused, {"ANNA 03-06 10:00 Meeting at Room 1"}},
        {"Mona may", meeting, moved, Mona_, "Added 0 events, updated 1, skipped 0 already in the diary, refused 0.",
         {"ANNA 03-06 14:00 Meeting moved at Room 2"}},
        {"Anna again, by the UID kept", meeting, moved, Anna_,
         "Added 0 events, updated 1, skipped 0 already in the diary, refused 0.",
         {"ANNA 03-06 14:00 Meeting moved at Room 2"}},
        {"without a UID, seen", bare, bare, Bert_, "Added 0 events, skipped 1 already in the diary, refused 0.",
         {"ANNA 03-06 10:00 Meeting"}},
        {"without a UID, not seen", bareSecret, bareSecret, Bert_,
         "Added 1 event, skipped 0 already in the diary, refused 0.",
         {"ANNA 03-06 10:00 Meeting", "BERT 03-06 10:00 Meeting"}},
        {"a series named again", weekly, weeklyLater, Anna_,
         "Added 0 events, updated 1, skipped 0 already in the diary, refused 0.",
         {"ANNA 03-03 10:00 Weekly later", "ANNA 03-10 10:00 Weekly later"}},
        {"another's series", weekly, weeklyLater, Bert_,
         "Added 0 events, skipped 0 already in the diary, refused 1.\r"
         "event week@other: refused: it would change an event of Anna Berg, which you may not change",
         {"ANNA 03-03 09:00 Weekly", "ANNA 03-10 09:00 Weekly"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Empty();
        ASSERT_EQ(Import(Anna_, Calendar(c.First)).Refused, 0u);
        EXPECT_EQ(Import(c.Who, Calendar(c.Second)).Summary(), c.Summary);
        EXPECT_EQ(Events(), c.Events);
    }
}

// An event another workstation holds is refused, and stays as it was.
TEST_F(ICalOwnersTest, AnEventAnotherUserHoldsIsNotUpdated)
{
    ASSERT_EQ(Import(Anna_, Calendar(Event("meet@other", "Meeting", "DTSTART:20250306T100000\r\n"))).Added, 1u);
    const std::unique_ptr<TOrbekoDB> other = Connect();
    TDayEntryRec entry;
    TKeyWalk walk = TKeyWalk::All(Db_->DayEntryFile, TOrbekoDB::DayEntryIdKey);
    ASSERT_TRUE(walk.Next(entry));
    const std::string id = walk.Id();
    ASSERT_TRUE(other->DayEntryFile.LockRecord(id));
    EXPECT_EQ(Import(Anna_, Calendar(Event("meet@other", "Meeting moved", "DTSTART:20250306T140000\r\n"))).Summary(),
              "Added 0 events, skipped 0 already in the diary, refused 1.\r"
              "event meet@other: refused: its event in the diary is locked by another user");
    EXPECT_EQ(Events(), std::vector<std::string>{"ANNA 03-06 10:00 Meeting"});
    EXPECT_TRUE(other->DayEntryFile.UnlockRecord(id));
}

// The user's VALARMs become his one alarm of the event, the earliest;
// other people's, and those after the first, are counted as not kept.
TEST_F(ICalOwnersTest, TheUsersAlarmsBecomeHisAlarmOfTheEvent)
{
    const std::string start = "DTSTART;TZID=Europe/Berlin:20250306T100000\r\nDTEND;TZID=Europe/Berlin:20250306T110000\r\n";
    const QDate week = QDate::currentDate().addDays(7);
    struct TCase
    {
        const char* Why;
        std::string Lines;
        std::size_t Added;
        std::vector<std::string> Alarms;
        std::string NotKept;  // the summary's line, if any
    };
    const std::vector<TCase> cases = {
        {"relative", start + Alarm("TRIGGER:-PT15M\r\n"), 1, {"ANNA 03-06 09:45 Event"}, ""},
        {"absolute", start + Alarm("TRIGGER;VALUE=DATE-TIME:20250306T080000Z\r\n"), 1, {"ANNA 03-06 09:00 Event"}, ""},
        {"from the end", start + Alarm("TRIGGER;RELATED=END:-PT5M\r\n"), 1, {"ANNA 03-06 10:55 Event"}, ""},
        {"several", start + Alarm("TRIGGER:-PT15M\r\n") + Alarm("TRIGGER:-P1D\r\n") + Alarm("TRIGGER:-PT5M\r\n"), 1,
         {"ANNA 03-05 10:00 Event"}, "Not kept: 2 alarms beyond the one an event keeps."},
        {"other people's",
         start + "BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:s\r\nDESCRIPTION:d\r\nTRIGGER:-PT30M\r\n"
                 "ATTENDEE:mailto:bert@example.com\r\nEND:VALARM\r\n" +
             Alarm("TRIGGER:-PT20M\r\nATTENDEE:mailto:someone@example.org\r\n") + Alarm("TRIGGER:-PT10M\r\n"), 1,
         {"ANNA 03-06 09:50 Event"}, "Not kept: 2 alarms of other people."},
        {"a mail to her", start + "BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:s\r\nDESCRIPTION:d\r\nTRIGGER:-PT30M\r\n"
                                  "ATTENDEE;CN=Anna Berg:mailto:elsewhere@example.org\r\nEND:VALARM\r\n", 1,
         {"ANNA 03-06 09:30 Event"}, ""},
        // Ahead of now: a series gives no alarm that is past already.
        {"a series", "DTSTART:" + week.toString("yyyyMMdd").toStdString() + "T090000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n" +
                         Alarm("TRIGGER:-PT15M\r\n"),
         2, {"ANNA " + week.toString("MM-dd").toStdString() + " 08:45 Event",
             "ANNA " + week.addDays(7).toString("MM-dd").toStdString() + " 08:45 Event"}, ""},
        {"a moment of a repeating event", "DTSTART:20250303T090000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n" +
                                              Alarm("TRIGGER;VALUE=DATE-TIME:20250303T070000Z\r\n"), 2,
         {}, "Not kept: 1 alarm."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Empty();
        const TICalImport::TOutcome outcome = Import(Anna_, Calendar(Event("e@other", "Event", c.Lines)));
        EXPECT_EQ(outcome.Added, c.Added) << outcome.Summary();
        EXPECT_EQ(Alarms(), c.Alarms);
        const std::string summary = outcome.Summary();
        EXPECT_EQ(summary.find('\r') == std::string::npos ? std::string() : summary.substr(summary.find('\r') + 1),
                  c.NotKept);
    }
}

// An alarm before the start goes out as a lead and comes back as the same
// alarm; one snoozed past the start goes out at its moment. Imported
// again, the event is found by our UID; a changed lead replaces the alarm.
TEST_F(ICalOwnersTest, AlarmsGoOutAsLeadsAndComeBack)
{
    const std::string start = StampOf(QDateTime(QDate(2025, 3, 6), QTime(10, 0)));
    const std::string early = Records_->Event(start, Anna_, {Anna_}, "Early");
    Records_->Alarm(early, Anna_, IdText(IdValue(start) - 15 * 60));
    const std::string late = Records_->Event(IdText(IdValue(start) + 86400), Anna_, {Anna_}, "Late");
    Records_->Alarm(late, Anna_, IdText(IdValue(start) + 86400 + 600));
    const std::vector<std::string> alarms = {"ANNA 03-06 09:45 Early", "ANNA 03-07 10:10 Late"};
    ASSERT_EQ(Alarms(), alarms);

    const std::string text = TICalExport(*Db_).Export({QDate(2025, 3, 1), QDate(2025, 3, 31), {}, Anna_});
    EXPECT_NE(text.find("TRIGGER:-PT15M\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TRIGGER;VALUE=DATE-TIME:20250307T091000Z\r\n"), std::string::npos) << text;

    EXPECT_EQ(Import(Anna_, text).Summary(), "Added 0 events, skipped 2 already in the diary, refused 0.");
    EXPECT_EQ(Alarms(), alarms);

    std::string later = text;
    later.replace(later.find("TRIGGER:-PT15M"), 14, "TRIGGER:-PT30M");
    EXPECT_EQ(Import(Anna_, later).Summary(), "Added 0 events, updated 1, skipped 1 already in the diary, refused 0.");
    EXPECT_EQ(Alarms(), (std::vector<std::string>{"ANNA 03-06 09:30 Early", "ANNA 03-07 10:10 Late"}));

    Empty();
    EXPECT_EQ(Import(Anna_, text).Added, 2u);
    EXPECT_EQ(Alarms(), alarms);
}

}  // namespace
