#include "storage/Clock.h"
#include "storage/DiaryZone.h"
#include "storage/OrbekoDB.h"
#include "support/DatabaseFixture.h"
#include "support/ProcessZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

class DiaryZoneTest : public TDatabaseFixture
{
protected:
    void SetUp() override
    {
        TDatabaseFixture::SetUp();
        PointRegistryAtDatabase();
    }

    std::string CategoryNote(TOrbekoDB& db)
    {
        std::string note;
        EXPECT_TRUE(db.CategoryFile.ReadNote(note));
        return note;
    }
};

// What a database keeps, and what it reads as, on a workstation in Tokyo.
TEST_F(DiaryZoneTest, TheZoneIsKeptMadeAtCreationAndReadAsTheSystemsWithoutOne)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TOrbekoDB&)> Arrange;
        QByteArray Stored;   // what Stored gives
        QByteArray Read;     // Of's id; empty: EDiaryZone
        std::string Note;    // the categories file's note afterwards
    };
    const TCase cases[] = {
        {"a new database, made in Berlin", [](TOrbekoDB&) {}, "Europe/Berlin", "Europe/Berlin",
         "orbeko-zone:Europe/Berlin"},
        {"set by an administrator",
         [](TOrbekoDB& db) { TDiaryZone::Set(db, "America/New_York"); }, "America/New_York", "America/New_York",
         "orbeko-zone:America/New_York"},
        // Reading it writes nothing.
        {"an older database without one", [](TOrbekoDB& db) { ASSERT_TRUE(db.CategoryFile.WriteNote("")); }, "",
         "Asia/Tokyo", ""},
        {"a zone this workstation does not know",
         [](TOrbekoDB& db) { ASSERT_TRUE(db.CategoryFile.WriteNote("orbeko-zone:Mars/Olympus")); }, "Mars/Olympus",
         "", "orbeko-zone:Mars/Olympus"},
        {"an unknown zone is never set",
         [](TOrbekoDB& db) { EXPECT_THROW(TDiaryZone::Set(db, "Mars/Olympus"), EDiaryZone); }, "Europe/Berlin",
         "Europe/Berlin", "orbeko-zone:Europe/Berlin"},
    };
    for (const TCase& c : cases) {
        std::filesystem::remove_all(DataPath());
        std::filesystem::create_directories(DataPath());
        {
            const TProcessZone berlin("Europe/Berlin");
            auto made = Connect();
            c.Arrange(*made);
        }
        const TProcessZone tokyo("Asia/Tokyo");
        auto db = Connect();
        EXPECT_EQ(TDiaryZone::Stored(*db), c.Stored) << c.Name;
        if (c.Read.isEmpty()) {
            try {
                TDiaryZone::Of(*db);
                ADD_FAILURE() << c.Name << ": no EDiaryZone";
            } catch (const EDiaryZone& unknown) {
                EXPECT_EQ(std::string(unknown.what()),
                          "The diary's time zone \"Mars/Olympus\", kept in " + db->FilePath("OBCat.Ism") +
                              ", is unknown to this workstation: its time zone data may be too old. An "
                              "administrator can set the zone again.");
            }
        } else {
            EXPECT_EQ(TDiaryZone::Of(*db).id(), c.Read) << c.Name;
        }
        EXPECT_EQ(CategoryNote(*db), c.Note) << c.Name;
    }
}

// A wall-clock time the clocks skip is read with the offset before the skip.
TEST(DiaryZoneInstantTest, SkippedTimesAreReadWithTheOffsetBeforeTheSkip)
{
    struct TCase
    {
        const char* Zone;
        QDate Date;
        QTime Time;
        const char* Instant;  // ISO, with the offset in force then
    };
    const TCase cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 30), "2026-03-29T03:30:00+02:00"},
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 0), "2026-03-29T03:00:00+02:00"},
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(3, 0), "2026-03-29T03:00:00+02:00"},
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(1, 59, 59), "2026-03-29T01:59:59+01:00"},
        {"Europe/Berlin", QDate(2026, 7, 1), QTime(9, 0), "2026-07-01T09:00:00+02:00"},
        {"America/New_York", QDate(2026, 3, 8), QTime(2, 30), "2026-03-08T03:30:00-04:00"},
        // Half an hour forward.
        {"Australia/Lord_Howe", QDate(2026, 10, 4), QTime(2, 15), "2026-10-04T02:45:00+11:00"},
        {"UTC", QDate(2026, 3, 29), QTime(2, 30), "2026-03-29T02:30:00+00:00"},
    };
    for (const TCase& c : cases) {
        const QTimeZone zone(c.Zone);
        EXPECT_EQ(TDiaryZone::Instant(c.Date, c.Time, zone).toString(Qt::ISODate).toStdString(), c.Instant)
            << c.Zone;
    }
}

// "Now" is the diary's wall clock once the database is open.
TEST(DiaryClockTest, TheRealClockTellsTheDiarysWallClock)
{
    const TProcessZone utc("UTC");
    const QTimeZone tokyo("Asia/Tokyo");
    TClock::UseZone(tokyo);
    const QDateTime now = TClock::Now();
    TClock::UseZone(QTimeZone::systemTimeZone());
    EXPECT_EQ(now.offsetFromUtc(), 9 * 3600);
    EXPECT_LE(std::abs(now.secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_EQ(TClock::Now().offsetFromUtc(), 0);
}

}  // namespace
