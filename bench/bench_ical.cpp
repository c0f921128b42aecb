// iCalendar export of 100,000 events and import of 10,000 into an empty
// database, once of events of their own and once with series among them.
// Goals: 2 s each. Run from a Release build: build-bench/bench/bench_ical.

#include "EventsFixture.h"
#include "ical/ICalExport.h"
#include "ical/ICalImport.h"
#include "kfstore/WriteBatch.h"
#include "series/SeriesStore.h"
#include "storage/DatabaseUid.h"
#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"
#include "storage/Stamp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kEvents = 100000;

// A database in folder: twelve users, seven categories, no alarms, and the
// day entries of the shared fixture when count is not zero.
std::unique_ptr<TOrbekoDB> OpenDatabase(const std::string& folder, int count)
{
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", (folder + "-config").c_str(), 1);
    const bool fresh = !std::filesystem::exists(folder + "/" + TOrbekoDB::UserFileName);
    if (fresh && count > 0 && !EnsureFixture(folder + "/" + TOrbekoDB::DayEntryFileName, count))
        throw std::runtime_error("cannot build the events of " + folder);
    if (!UseDatabaseFolder(folder))
        throw std::runtime_error("cannot prepare " + folder);
    TBenchShell shell;
    auto db = std::make_unique<TOrbekoDB>(shell);
    if (fresh && !(AddUsers(*db, 12) && AddCategories(*db, 7)))
        throw std::runtime_error("cannot add users and categories to " + folder);
    return db;
}

// Exports the ten years whole, as many times as the state asks.
void MeasureExport(benchmark::State& state, TOrbekoDB& db)
{
    std::size_t count = 0;
    for (auto _ : state) {
        TICalExport exporter(db);
        benchmark::DoNotOptimize(exporter.Export({QDate(2015, 1, 1), QDate(2025, 12, 31), {}, {}}));
        count = exporter.Count();
    }
    state.counters["events"] = static_cast<double>(count);
}

void BM_ExportAll(benchmark::State& state)
{
    auto db = OpenDatabase(BenchFolder() + "/ical-export", kEvents);
    MeasureExport(state, *db);
}
BENCHMARK(BM_ExportAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the details file there: every event's details are read,
// a tenth of the events have a place and an end.
void BM_ExportAllWithDetails(benchmark::State& state)
{
    const std::string folder = BenchFolder() + "/ical-export-details";
    const bool fresh = !std::filesystem::exists(folder + "/" + TDetailFile::FileName);
    auto db = OpenDatabase(folder, kEvents);
    if (fresh) {
        db->Details.SetUserEmail("0000000001", "user1@example.com");
        const TWriteBatch batch(db->Details.File());
        TDayEntryRec entry;
        int n = 0;
        for (TKeyWalk walk = TKeyWalk::All(db->DayEntryFile, TOrbekoDB::DayEntryIdKey); walk.Next(entry);)
            if (n++ % 10 == 0)
                db->Details.WriteEvent(walk.Id(), entry,
                                       {IdText(IdValue(FieldText(entry.EntryStamp)) + 3600), "Room 1", {}}, nullptr);
    }
    MeasureExport(state, *db);
}
BENCHMARK(BM_ExportAllWithDetails)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Import10000(benchmark::State& state)
{
    auto source = OpenDatabase(BenchFolder() + "/ical-export", kEvents);
    // About a tenth of the fixture's ten years.
    const std::string text = TICalExport(*source).Export({QDate(2015, 1, 1), QDate(2015, 12, 31), {}, {}});
    source.reset();
    std::size_t added = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = BenchFolder() + "/ical-import-" + std::to_string(run++);
        std::filesystem::remove_all(folder);
        auto db = OpenDatabase(folder, 0);
        // Made alike, the two would name themselves alike and take the
        // events for their own.
        TDatabaseUid::Make(*db);
        state.ResumeTiming();
        added = TICalImport(*db, "0000000001").Import(text, QDate(2015, 1, 1), QDate(2015, 12, 31)).Added;
        state.PauseTiming();
        db.reset();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(added);
}
BENCHMARK(BM_Import10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// 9,000 events of their own over the ten years and 500 series of ten
// occurrences, weekly and daily, each with its second occurrence taken out
// and its third an hour later: 10,000 VEVENTs, the series' 1,000 among
// them (the rule with its EXDATE, and the moved one).
std::string SeriesCalendar()
{
    constexpr int kSingles = 9000;
    constexpr int kSeries = 500;
    constexpr int64_t kNow = 1767225600;  // 2026-01-01: every occurrence is within the horizon
    auto db = OpenDatabase(BenchFolder() + "/ical-series-source", kSingles);
    TSeriesStore store(*db, kNow);
    if (store.Ids().empty()) {
        for (int n = 0; n < kSeries; ++n) {
            TSeries series;
            series.RRule = n % 2 ? "FREQ=DAILY;COUNT=10" : "FREQ=WEEKLY;COUNT=10";
            db->InitDayEntry(series.Template);
            const int64_t day = (static_cast<int64_t>(n) * 7) % (kDays - 80);
            SetField(series.Template.EntryStamp, IdText(kFirstDay + day * kDaySeconds + 9 * 3600 + n % 8 * 1800));
            SetField(series.Template.OwnerId, IdText(1 + n % 12));
            SetField(series.Template.AssigneeIds[0], IdText(1 + n % 12));
            SetField(series.Template.Description, "Series " + std::to_string(n));
            series.Details.Place = QString("Room %1").arg(n % 40);
            series.Duration = 3600;
            const std::string id = store.Create(series);
            std::vector<TOccurrence> made = store.Occurrences(id);
            if (made.size() != 10)
                throw std::runtime_error("a series was not made whole");
            if (!db->DayEntryFile.Delete(made[1].EventId))
                throw std::runtime_error(db->DayEntryFile.StatusText());
            db->Details.RemoveEvent(made[1].EventId);
            TDayEntryRec moved = made[2].Entry;
            const int64_t start = IdValue(FieldText(moved.EntryStamp)) + 3600;
            SetField(moved.EntryStamp, IdText(start));
            TEventDetails details = db->Details.Event(made[2].EventId, made[2].Entry);
            details.EndStamp = IdText(start + 3600);
            db->Details.WriteEvent(made[2].EventId, moved, details, &made[2].Entry);
            if (!db->DayEntryFile.Rewrite(moved, made[2].EventId))
                throw std::runtime_error(db->DayEntryFile.StatusText());
            store.MarkChanged(made[2].EventId, moved);
        }
    }
    TICalExport exporter(*db);
    std::string text = exporter.Export({QDate(2015, 1, 1), QDate(2025, 12, 31), {}, {}});
    if (exporter.Count() != kSingles + 2 * kSeries)
        throw std::runtime_error("the calendar holds " + std::to_string(exporter.Count()) + " VEVENTs");
    return text;
}

void BM_Import10000WithSeries(benchmark::State& state)
{
    const std::string text = SeriesCalendar();
    TICalImport::TOutcome outcome;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = BenchFolder() + "/ical-import-series-" + std::to_string(run++);
        std::filesystem::remove_all(folder);
        auto db = OpenDatabase(folder, 0);
        // Made alike, the two would name themselves alike and take the
        // events for their own.
        TDatabaseUid::Make(*db);
        state.ResumeTiming();
        outcome = TICalImport(*db, "0000000001").Import(text, QDate(2015, 1, 1), QDate(2025, 12, 31));
        state.PauseTiming();
        db.reset();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    if (outcome.Refused > 0 || !outcome.Reports.empty())
        state.SkipWithError(outcome.Summary().c_str());
    state.counters["vevents"] = static_cast<double>(outcome.Read);
    state.counters["events"] = static_cast<double>(outcome.Added);
    state.counters["skipped"] = static_cast<double>(outcome.Skipped);
}
BENCHMARK(BM_Import10000WithSeries)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
