#include "AdminFixture.h"
#include "storage/DiaryZone.h"
#include "storage/KeyWalk.h"
#include "support/ProcessZone.h"
#include "support/TempDir.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A Berlin office's diary looked after from a server whose zone is UTC.
class ZoneVerbTest : public TDatabaseFixture
{
protected:
    void SetUp() override
    {
        TDatabaseFixture::SetUp();
        PointRegistryAtDatabase();
        const TProcessZone berlin("Europe/Berlin");
        auto db = Connect();
        TDiaryRecords(*db).User("ANNA", "", "ANNA");
    }

    void WithDb(const std::function<void(TOrbekoDB&)>& action)
    {
        auto db = Connect();
        action(*db);
    }

    // The wall-clock starts of the diary's events, in time order.
    std::vector<std::string> Starts()
    {
        std::vector<std::string> starts;
        WithDb([&](TOrbekoDB& db) {
            TDayEntryRec entry;
            for (TKeyWalk walk = TKeyWalk::All(db.DayEntryFile, TOrbekoDB::DayEntryStampKey); walk.Next(entry);)
                starts.push_back(QDateTime::fromSecsSinceEpoch(IdValue(FieldText(entry.EntryStamp)), Qt::UTC)
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                     .toStdString());
        });
        return starts;
    }

    TProcessZone Utc_{"UTC"};
};

TEST_F(ZoneVerbTest, TheVerbShowsAndSetsTheDiarysZone)
{
    const std::string folder = DataPath();
    struct TCase
    {
        const char* Name;
        std::function<void(TOrbekoDB&)> Arrange;
        std::vector<std::string> Args;  // after "zone FOLDER"
        int Exit;
        std::string Out;
        std::string Err;  // the start of what goes to standard error
        QByteArray Kept;  // afterwards
    };
    const auto none = [](TOrbekoDB&) {};
    const TCase cases[] = {
        {"made in Berlin", none, {}, 0, "The time zone of the diary in " + folder + " is Europe/Berlin\n", "",
         "Europe/Berlin"},
        {"set", none, {"America/New_York"}, 0,
         "The time zone of the diary in " + folder + " is now America/New_York\n", "", "America/New_York"},
        {"an unknown name", none, {"Mars/Olympus"}, 2, "",
         "orbeko-admin zone: \"Mars/Olympus\" is no time zone known here", "Europe/Berlin"},
        {"too many arguments", none, {"UTC", "UTC"}, 2, "", "Usage: orbeko-admin zone FOLDER [NAME]",
         "Europe/Berlin"},
        {"an older database", [](TOrbekoDB& db) { ASSERT_TRUE(db.CategoryFile.WriteNote("")); }, {}, 0,
         "The diary in " + folder +
             " keeps no time zone: it is read in the zone of the machine that reads it, here UTC\n",
         "", ""},
        {"an older database given one", [](TOrbekoDB& db) { ASSERT_TRUE(db.CategoryFile.WriteNote("")); },
         {"Europe/Berlin"}, 0, "The time zone of the diary in " + folder + " is now Europe/Berlin\n", "",
         "Europe/Berlin"},
        {"a zone kept that this machine does not know",
         [](TOrbekoDB& db) { ASSERT_TRUE(db.CategoryFile.WriteNote("orbeko-zone:Mars/Olympus")); }, {}, 1,
         "The time zone of the diary in " + folder + " is Mars/Olympus\n",
         "orbeko-admin zone: The diary's time zone \"Mars/Olympus\", kept in ", "Mars/Olympus"},
    };
    for (const TCase& c : cases) {
        WithDb([](TOrbekoDB& db) { TDiaryZone::Set(db, "Europe/Berlin"); });
        WithDb(c.Arrange);
        std::vector<std::string> args{"zone", folder};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TAdminRun run = RunAdmin(args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Name << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Name;
        EXPECT_EQ(run.Err.substr(0, c.Err.size()), c.Err) << c.Name << ": " << run.Err;
        WithDb([&](TOrbekoDB& db) { EXPECT_EQ(TDiaryZone::Stored(db), c.Kept) << c.Name; });
    }
}

// import-ics and export-ics convert with the diary's zone, or --zone's.
TEST_F(ZoneVerbTest, TheIcsVerbsConvertWithTheDiarysZoneOrTheOneNamed)
{
    TTempDir files;
    const std::string calendar = files.File("in.ics");
    std::ofstream(calendar, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\nBEGIN:VEVENT\r\nUID:u\r\n"
           "DTSTAMP:20250101T000000Z\r\nDTSTART:20250306T083000Z\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Zone;  // the option, if any
        int Exit;
        std::vector<std::string> Starts;  // stored after the import
        std::string Exported;             // the exported event's DTSTART
        std::string Err;
    };
    const TCase cases[] = {
        {"the diary's", {}, 0, {"2025-03-06 09:30"}, "DTSTART;TZID=Europe/Berlin:20250306T093000", ""},
        {"UTC named", {"--zone", "UTC"}, 0, {"2025-03-06 08:30"}, "DTSTART:20250306T083000Z", ""},
        {"Tokyo named", {"--zone", "Asia/Tokyo"}, 0, {"2025-03-06 17:30"},
         "DTSTART;TZID=Asia/Tokyo:20250306T173000", ""},
        {"an unknown one", {"--zone", "Mars/Olympus"}, 2, {}, "",
         "orbeko-admin: --zone: \"Mars/Olympus\" is no time zone known here"},
    };
    for (const TCase& c : cases) {
        WithDb([](TOrbekoDB& db) {
            std::vector<std::string> ids;
            TDayEntryRec entry;
            for (TKeyWalk walk = TKeyWalk::All(db.DayEntryFile, TOrbekoDB::DayEntryIdKey); walk.Next(entry);)
                ids.push_back(walk.Id());
            for (const std::string& id : ids)
                ASSERT_TRUE(db.DayEntryFile.Delete(id));
        });
        std::vector<std::string> import{"import-ics", DataPath(), calendar, "--user", "ANNA"};
        import.insert(import.end(), c.Zone.begin(), c.Zone.end());
        const TAdminRun imported = RunAdmin(import);
        EXPECT_EQ(imported.Exit, c.Exit) << c.Name << ": " << imported.Err;
        EXPECT_EQ(imported.Err.substr(0, c.Err.size()), c.Err) << c.Name << ": " << imported.Err;
        EXPECT_EQ(Starts(), c.Starts) << c.Name;
        std::vector<std::string> exportArgs{"export-ics", DataPath()};
        exportArgs.insert(exportArgs.end(), c.Zone.begin(), c.Zone.end());
        const TAdminRun exported = RunAdmin(exportArgs);
        EXPECT_EQ(exported.Exit, c.Exit) << c.Name << ": " << exported.Err;
        if (!c.Exported.empty()) {
            EXPECT_NE(exported.Out.find("\r\n" + c.Exported + "\r\n"), std::string::npos) << c.Name << exported.Out;
        }
    }
}

}  // namespace
