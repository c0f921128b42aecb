#include "ical/ICalImport.h"

#include "ical/ICalComponent.h"
#include "ical/ICalExport.h"
#include "series/SeriesStore.h"
#include "storage/DetailFile.h"
#include "kfstore/RecordLock.h"
#include "storage/DiaryZone.h"
#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"
#include "storage/Records.h"
#include "storage/Stamp.h"
#include "kfstore/WriteBatch.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// The name of the mark a refused time zone leaves on its calendar, so that
// its events are refused rather than read in a zone of the same name.
constexpr const char* kRefusedZone = "X-ORBEKO-REFUSED-TZID";
// A rule finer than a day is worked out this many of its steps at a time,
// the time taken looked at between them: libical looks for the next start
// step by step, for ever when a rule gives none.
constexpr int kStepsAtOnce = 3600;

constexpr int64_t kDay = 86400;
// The longest an event may last: the weeks it runs into after its first
// must fit the details file's cover records.
constexpr int64_t kMaxLength = (TDetailFile::kMaxCoveredWeeks - 2) * 7 * kDay;
// The latest end: the midnight after the last day a stamp can hold.
constexpr int64_t kLastEnd = 2145916800;  // 2038-01-01 00:00

// Why one event is refused.
class ERefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TWhen
{
    QDate Date;
    QTime Time;
    bool Untimed;
};

// Lines where a fold splits a UTF-8 character: other programs join such
// lines differently, so the text near them may not be what was meant.
std::vector<std::string> SplitCharacterFolds(const std::string& text)
{
    std::vector<std::string> reports;
    int line = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n')
            continue;
        ++line;
        if (at + 1 >= text.size() || (text[at + 1] != ' ' && text[at + 1] != '\t'))
            continue;
        std::size_t end = at > 0 && text[at - 1] == '\r' ? at - 1 : at;
        std::size_t tail = 0;
        while (tail < 4 && end > tail && (static_cast<unsigned char>(text[end - tail - 1]) & 0xC0) == 0x80)
            ++tail;
        if (end <= tail)
            continue;
        const unsigned char lead = static_cast<unsigned char>(text[end - tail - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > tail + 1)
            reports.push_back("line " + std::to_string(line) + ": a folded line splits a UTF-8 character");
    }
    return reports;
}

// Content lines whose name carries an empty parameter ("DTSTART;;VALUE=..."):
// the parser drops it silently, so what the writer meant there is a guess.
std::vector<std::string> EmptyParameters(const std::string& text)
{
    std::vector<std::string> reports;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == ' ' || line[0] == '\t')
            continue;
        bool quoted = false;
        std::size_t colon = 0;
        while (colon < line.size() && (quoted || line[colon] != ':')) {
            if (line[colon] == '"')
                quoted = !quoted;
            ++colon;
        }
        const std::string name = line.substr(0, colon);
        if (name.find(";;") != std::string::npos || (!name.empty() && name.back() == ';'))
            reports.push_back("line " + std::to_string(number) + ": an empty parameter in \"" + name + "\"");
    }
    return reports;
}

// The faults libical found in a component. An empty LOCATION or DESCRIPTION
// is how Google and Exchange write "none", and loses nothing.
std::string ErrorsOf(icalcomponent* component)
{
    std::string errors;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const std::string error = icalproperty_get_xlicerror(p);
        if (error.rfind("No value for LOCATION ", 0) == 0 || error.rfind("No value for DESCRIPTION ", 0) == 0)
            continue;
        errors += (errors.empty() ? "" : "; ") + error;
    }
    return errors;
}

// A property as one line of the file, unfolded, for reports.
std::string LineOf(icalproperty* property)
{
    std::string text = TakeICalText(icalproperty_as_ical_string_r(property));
    for (std::size_t at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at))
        text.erase(at, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Whether a time names a day and a time of day that exist: libical keeps
// 30 February as written and turns it into 1 March when it counts.
bool Exists(const icaltimetype& t)
{
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year))
        return false;
    return t.is_date || (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60);
}

// Refuses an event that states its start, end or changed occurrence twice
// (libical would take the first without a word) or a date that does not exist.
void CheckDates(icalcomponent* event)
{
    struct TOnce
    {
        icalproperty_kind Kind;
        const char* Name;
    };
    for (const TOnce& once : {TOnce{ICAL_DTSTART_PROPERTY, "DTSTART"}, TOnce{ICAL_DTEND_PROPERTY, "DTEND"},
                              TOnce{ICAL_DURATION_PROPERTY, "DURATION"},
                              TOnce{ICAL_RECURRENCEID_PROPERTY, "RECURRENCE-ID"}}) {
        if (icalcomponent_count_properties(event, once.Kind) < 2)
            continue;
        std::string lines;
        for (icalproperty* p = icalcomponent_get_first_property(event, once.Kind); p;
             p = icalcomponent_get_next_property(event, once.Kind))
            lines += (lines.empty() ? "\"" : ", \"") + LineOf(p) + "\"";
        throw ERefused(std::string("it has more than one ") + once.Name + ": " + lines);
    }
    for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_RECURRENCEID_PROPERTY,
                                         ICAL_EXDATE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_RRULE_PROPERTY}) {
        for (icalproperty* p = icalcomponent_get_first_property(event, kind); p;
             p = icalcomponent_get_next_property(event, kind)) {
            std::vector<icaltimetype> times;
            if (kind == ICAL_RRULE_PROPERTY) {
                times.push_back(icalproperty_get_rrule(p).until);
            } else if (icalvalue* value = icalproperty_get_value(p)) {
                switch (icalvalue_isa(value)) {
                case ICAL_DATE_VALUE:
                case ICAL_DATETIME_VALUE:
                    times.push_back(icalvalue_get_datetime(value));
                    break;
                case ICAL_DATETIMEPERIOD_VALUE: {
                    const icaldatetimeperiodtype either = icalvalue_get_datetimeperiod(value);
                    times.insert(times.end(), {either.time, either.period.start, either.period.end});
                    break;
                }
                case ICAL_PERIOD_VALUE: {
                    const icalperiodtype period = icalvalue_get_period(value);
                    times.insert(times.end(), {period.start, period.end});
                    break;
                }
                default:
                    break;
                }
            }
            for (const icaltimetype& t : times)
                if (!icaltime_is_null_time(t) && !Exists(t))
                    throw ERefused("\"" + LineOf(p) + "\" names a day or time that does not exist");
        }
    }
}

// The zone a date-time property names, looked up in the calendar and then
// among the zones libical knows; raises for a name neither knows.
icaltimezone* ZoneOf(icalproperty* property, icalcomponent* calendar)
{
    icalparameter* tzid = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    if (!tzid)
        return nullptr;
    const char* name = icalparameter_get_tzid(tzid);
    for (icalproperty* p = calendar ? icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY) : nullptr; p;
         p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY))
        if (std::string(icalproperty_get_x_name(p)) == kRefusedZone && std::string(icalproperty_get_x(p)) == name)
            throw ERefused(std::string("its time zone \"") + name + "\" is refused");
    icaltimezone* zone = calendar ? icalcomponent_get_timezone(calendar, name) : nullptr;
    if (!zone)
        zone = icaltimezone_get_builtin_timezone(name);
    if (!zone)
        zone = icaltimezone_get_builtin_timezone_from_tzid(name);
    if (!zone)
        throw ERefused(std::string("unknown time zone \"") + name + "\"");
    return zone;
}

// The instant a time stands for. A time of day that a change of offset
// skips (02:30 on the night summer time begins) stands, as RFC 5545 has
// it, for the instant the offset before the change gives; libical takes
// the offset after it, an hour too early.
time_t InstantOf(icaltimetype t)
{
    icaltimezone* utcZone = icaltimezone_get_utc_timezone();
    icaltimezone* zone = t.zone ? const_cast<icaltimezone*>(t.zone) : utcZone;
    const time_t instant = icaltime_as_timet_with_zone(t, zone);
    if (zone == utcZone || t.is_date)
        return instant;
    const icaltimetype back = icaltime_from_timet_with_zone(instant, 0, zone);
    if (back.year == t.year && back.month == t.month && back.day == t.day && back.hour == t.hour &&
        back.minute == t.minute && back.second == t.second)
        return instant;
    icaltimetype fields = t;
    fields.zone = utcZone;
    const time_t asUtc = icaltime_as_timet_with_zone(fields, utcZone);
    icaltimetype at = icaltime_from_timet_with_zone(instant, 0, utcZone);
    // In a gap the offset after the change is the larger one.
    const int before = std::min<int>(static_cast<int>(asUtc - instant),
                                     icaltimezone_get_utc_offset_of_utc_time(zone, &at, nullptr));
    return asUtc - before;
}

std::string TextOf(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

// Times as the diary's wall clock shows them. A time the clocks of its zone
// skip is read as InstantOf reads it; the first such time of the event at
// hand is kept for its report.
class TWallClock
{
public:
    explicit TWallClock(QTimeZone diary) : Diary_(std::move(diary)) {}

    TWhen Of(icaltimetype t)
    {
        if (t.is_date)
            return {QDate(t.year, t.month, t.day), QTime(0, 0), true};
        // Floating: a wall-clock time, as a stamp is, the same wherever it is read.
        if (!t.zone && !icaltime_is_utc(t))
            return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), false};
        const time_t instant = InstantOf(t);
        const TWhen when = Diary(instant);
        icaltimezone* zone = const_cast<icaltimezone*>(t.zone);
        // Skipped: libical alone reads it with the offset after the skip.
        if (zone && instant != icaltime_as_timet_with_zone(t, zone)) {
            const char* location = icaltimezone_get_location(zone);
            const char* tzid = icaltimezone_get_tzid(zone);
            Note(QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC),
                 location ? location : tzid ? tzid : "its time zone", QDateTime(when.Date, when.Time, Qt::UTC));
        }
        return when;
    }

    // What the first skipped time since the last call was read as; empty
    // when there was none.
    std::string TakeSkipped() { return std::exchange(Skipped_, std::string()); }

private:
    TWhen Diary(time_t utc) const
    {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(utc, Diary_);
        return {local.date(), local.time(), false};
    }

    void Note(const QDateTime& written, const std::string& zone, const QDateTime& read)
    {
        if (Skipped_.empty())
            Skipped_ = TextOf(written) + " does not exist in " + zone + " (the clocks go forward): read as " +
                       TextOf(read);
    }

    const QTimeZone Diary_;
    std::string Skipped_;
};

struct TFreeIterator
{
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using TIterator = std::unique_ptr<icalrecur_iterator, TFreeIterator>;

// A rule's steps finer than a day, in seconds; 0 for a day and coarser.
int64_t StepOf(const icalrecurrencetype& rule)
{
    const int64_t interval = std::max<int64_t>(1, rule.interval);
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: return interval;
    case ICAL_MINUTELY_RECURRENCE: return 60 * interval;
    case ICAL_HOURLY_RECURRENCE: return 3600 * interval;
    default: return 0;
    }
}

// What one event may still spend, and what it has made.
struct TBudget
{
    std::chrono::steady_clock::time_point Until;
    std::chrono::milliseconds Work;
    std::size_t Occurrences;

    void Check() const
    {
        if (std::chrono::steady_clock::now() > Until)
            throw ERefused("working out its occurrences takes more than " + std::to_string(Work.count()) + " ms");
    }
};

// The starts a rule gives from start on, up to and including last (on the
// wall clock of the start's zone), found by libical: its count kept here,
// and a rule finer than a day walked in pieces that begin where one of its
// steps falls, so that the time is looked at between them.
void RuleStarts(icalrecurrencetype rule, const icaltimetype& start, const icaltimetype& last, const TBudget& budget,
                const std::function<bool(const icaltimetype&)>& take)
{
    const int count = rule.count;
    rule.count = 0;
    const icaltimetype until = rule.until;
    const auto seconds = [&start](icaltimetype t) {
        if (!t.zone && !icaltime_is_utc(t))
            t.zone = start.zone;
        return InstantOf(t);
    };
    const bool endless = icaltime_is_null_time(until) || seconds(until) > seconds(last);
    const int64_t step = start.is_date ? 0 : StepOf(rule);
    const auto later = [&start](int64_t by) {
        icaltimetype t = start;
        icaltime_adjust(&t, static_cast<int>(by / kDay), 0, 0, static_cast<int>(by % kDay));
        return t;
    };
    int made = 0;
    for (int64_t piece = 0;; ++piece) {
        budget.Check();
        icaltimetype to = step > 0 ? later((piece + 1) * step * kStepsAtOnce - 1) : last;
        bool final = step == 0 || seconds(to) >= seconds(last);
        if (final)
            to = last;
        to.zone = start.zone;
        to.is_date = start.is_date;
        if (!endless && seconds(until) <= seconds(to)) {
            final = true;
            rule.until = until;
        } else {
            rule.until = to;
        }
        TIterator walk(icalrecur_iterator_new(rule, start));
        if (!walk)
            throw ERefused("its recurrence rule cannot be read");
        if (piece > 0 && !icalrecur_iterator_set_start(walk.get(), later(piece * step * kStepsAtOnce)))
            throw ERefused("its recurrence rule cannot be read");
        for (icaltimetype t = icalrecur_iterator_next(walk.get()); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(walk.get())) {
            budget.Check();
            t.zone = start.zone;
            if (!take(t) || (count > 0 && ++made >= count))
                return;
        }
        if (final)
            return;
    }
}

std::vector<icaltimetype> Occurrences(icalcomponent* event, icalcomponent* calendar, icaltimetype start,
                                      const QDate& from, const QDate& to, const TBudget& budget, TWallClock& clock)
{
    std::vector<icaltimetype> times{start};
    std::size_t inRange = 0;
    const auto count = [&](const icaltimetype& t) {
        const QDate day = clock.Of(t).Date;
        if (day >= from && day <= to && ++inRange > budget.Occurrences)
            throw ERefused("it occurs more than " + std::to_string(budget.Occurrences) + " times between " +
                           from.toString(Qt::ISODate).toStdString() + " and " + to.toString(Qt::ISODate).toStdString());
    };
    count(start);
    // The last start looked for: two days on, for a zone ahead of the diary's.
    icaltimetype last = icaltime_null_time();
    last.year = to.addDays(2).year();
    last.month = to.addDays(2).month();
    last.day = to.addDays(2).day();
    last.zone = start.zone;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        bool first = true;
        RuleStarts(icalproperty_get_rrule(p), start, last, budget, [&](const icaltimetype& t) {
            // libical gives the start itself first; it is there already.
            if (std::exchange(first, false) && icaltime_compare(t, start) == 0)
                return true;
            if (clock.Of(t).Date > to)
                return false;
            count(t);
            times.push_back(t);
            return true;
        });
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        icaltimetype t = icalproperty_get_rdate(p).time;
        if (icaltime_is_null_time(t))
            t = icalproperty_get_rdate(p).period.start;
        if (!icaltime_is_null_time(t)) {
            if (icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
                t.zone = ZoneOf(p, calendar);
            else if (!icaltime_is_utc(t))
                t.zone = start.zone;
            count(t);
            times.push_back(t);
        }
    }
    std::set<time_t> excluded;
    std::set<QDate> excludedDays;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        icaltimetype t = icalproperty_get_exdate(p);
        if (icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
            t.zone = ZoneOf(p, calendar);
        else if (!icaltime_is_utc(t))
            t.zone = start.zone;
        if (t.is_date)
            excludedDays.insert(QDate(t.year, t.month, t.day));
        else
            excluded.insert(InstantOf(t));
    }
    std::vector<icaltimetype> kept;
    std::set<time_t> seen;
    for (const icaltimetype& t : times) {
        const time_t instant = InstantOf(t);
        if (excluded.count(instant) || excludedDays.count(clock.Of(t).Date) || !seen.insert(instant).second)
            continue;
        kept.push_back(t);
    }
    return kept;
}

int64_t SecondsOf(const TWhen& when)
{
    return QDateTime(when.Date, when.Time, Qt::UTC).toSecsSinceEpoch();
}

std::string StampOf(const TWhen& when)
{
    return IdText(SecondsOf(when));
}

// How long an event lasts on the wall clock, from its DTEND or its
// DURATION; not Given when it has neither.
struct TLength
{
    bool Given = false;
    int64_t Seconds = 0;
};

TLength LengthOf(icalcomponent* event, icalcomponent* calendar, const icaltimetype& start, TWallClock& clock)
{
    icaltimetype end;
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        end = icalproperty_get_dtend(p);
        if (icaltime_is_null_time(end) || !icaltime_is_valid_time(end))
            throw ERefused("it has no end date that can be read");
        if (icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) && !end.is_date)
            end.zone = ZoneOf(p, calendar);
    } else if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype duration = icalproperty_get_duration(p);
        if (icaldurationtype_is_bad_duration(duration))
            throw ERefused("its duration cannot be read");
        end = icaltime_add(start, duration);
    } else {
        return {};
    }
    return {true, SecondsOf(clock.Of(end)) - SecondsOf(clock.Of(start))};
}

// LOCATION as a place: one line, cut to the place's field.
QString PlaceOf(icalcomponent* event)
{
    const char* location = icalcomponent_get_location(event);
    QString place = QString::fromUtf8(location ? location : "");
    for (QChar& c : place)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return DecodeText(EncodeText(place.trimmed(), sizeof(TDetailRec::Text)));
}

// DESCRIPTION as notes, their lines as the editor keeps them, cut where
// the notes' pieces end.
QString NotesOf(icalcomponent* event)
{
    const char* description = icalcomponent_get_description(event);
    QString notes = QString::fromUtf8(description ? description : "");
    notes.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    notes.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return DecodeText(EncodeText(notes, TDetailFile::kMaxNotesBytes + 1));
}

std::string Label(icalcomponent* event, int number)
{
    if (const char* uid = icalcomponent_get_uid(event); uid && *uid)
        return std::string("event ") + uid;
    if (const char* summary = icalcomponent_get_summary(event); summary && *summary)
        return std::string("event \"") + summary + "\"";
    return "event " + std::to_string(number);
}

// The names a calendar program puts on an attendee, matched with the users'
// full names without regard to case.
std::string NameOf(icalproperty* person)
{
    icalparameter* cn = icalproperty_get_first_parameter(person, ICAL_CN_PARAMETER);
    return cn ? QString::fromUtf8(icalparameter_get_cn(cn)).trimmed().toUpper().toStdString() : std::string();
}

// An e-mail address as matched with the users' addresses: without case.
std::string AddressKey(const QString& address)
{
    return address.trimmed().toLower().toStdString();
}

// The e-mail address of a "mailto:" attendee; empty for any other.
std::string AddressOf(icalproperty* person)
{
    const char* value = icalproperty_get_attendee(person);
    const QString address = QString::fromUtf8(value ? value : "").trimmed();
    const QLatin1String scheme("mailto:");
    return address.startsWith(scheme, Qt::CaseInsensitive) ? AddressKey(address.mid(scheme.size())) : std::string();
}

// One of the importing user's VALARMs: at a moment, or before or after the
// start (or the end) of each occurrence.
struct TTrigger
{
    icaltriggertype Trigger;
    bool FromEnd;
};

// An event of the diary that a VEVENT stands for.
struct TFound
{
    std::string Id;
    TDayEntryRec Entry;
    bool ByUid = false;  // found by its UID, which it keeps already
};

class TImportRun
{
public:
    TImportRun(TOrbekoDB& db, const TEntryAccess& user, const QTimeZone& zone, const QDate& from, const QDate& to,
               const TICalImport::TLimits& limits, TICalImport::TOutcome& outcome)
        : Db_(db), User_(user), UserId_(user.UserId()), From_(from), To_(to), Limits_(limits), Outcome_(outcome),
          Clock_(zone),
          DatabaseUid_(TICalExport::DatabaseUid(db))
    {
        DetailsThere_ = Db_.Details.Exists();
        TUserRec record;
        TKeyWalk walk = TKeyWalk::All(Db_.UserFile, TOrbekoDB::UserIdKey);
        while (walk.Next(record)) {
            UsersByName_.emplace(FieldString(record.FullName).trimmed().toUpper().toStdString(), walk.Id());
            if (DetailsThere_)
                if (const std::string address = AddressKey(Db_.Details.UserEmail(walk.Id())); !address.empty())
                    UsersByAddress_.emplace(address, walk.Id());
        }
        if (DetailsThere_)
            DetailBatch_.emplace(Db_.Details.File());
    }

    // Commits the details written; false, with the file's status, when
    // some were lost.
    bool Commit() { return !DetailBatch_ || DetailBatch_->Commit(); }

    // The changed occurrences, once every VEVENT has been read.
    void Overrides()
    {
        for (const TOverride& override : Overrides_)
            Event(override.Event, override.Calendar, override.Number, true);
    }

    void Event(icalcomponent* event, icalcomponent* calendar, int number, bool deferred = false)
    {
        // A changed occurrence waits until its series, wherever it stands in
        // the file, has been made.
        if (!deferred && icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            Overrides_.push_back({event, calendar, number});
            return;
        }
        const std::string label = Label(event, number);
        ++Outcome_.Read;
        Budget_ = {std::chrono::steady_clock::now() + Limits_.EventWork, Limits_.EventWork, Limits_.Occurrences};
        Clock_.TakeSkipped();
        try {
            CheckDates(event);
            const bool cancelled = Cancelled(event, calendar);
            if (deferred && Override(event, calendar, cancelled))
                return;
            if (cancelled) {
                ++Outcome_.Cancelled;
                return;
            }
            Strangers_ = 0;
            Counts_ = {};
            Add(event, calendar);
            Outcome_.StrangerAttendees += Strangers_;
            Outcome_.Alarms += Counts_.Alarms;
            Outcome_.OthersAlarms += Counts_.Others;
            Outcome_.ExtraAlarms += Counts_.Extra;
            Outcome_.Attachments += icalcomponent_count_properties(event, ICAL_ATTACH_PROPERTY);
            if (const std::string errors = ErrorsOf(event); !errors.empty())
                Outcome_.Reports.push_back(label + ": imported, but " + errors);
            if (const std::string skipped = Clock_.TakeSkipped(); !skipped.empty())
                Outcome_.Reports.push_back(label + ": " + skipped);
        } catch (const ERefused& refused) {
            ++Outcome_.Refused;
            std::string reason = refused.what();
            if (const std::string errors = ErrorsOf(event); !errors.empty())
                reason += " (" + errors + ")";
            Outcome_.Reports.push_back(label + ": refused: " + reason);
        }
    }

private:
    // A cancelled event, or one a cancelling message names, is no live event.
    static bool Cancelled(icalcomponent* event, icalcomponent* calendar)
    {
        if (icalproperty* status = icalcomponent_get_first_property(event, ICAL_STATUS_PROPERTY);
            status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED)
            return true;
        icalproperty* method = calendar ? icalcomponent_get_first_property(calendar, ICAL_METHOD_PROPERTY) : nullptr;
        return method && icalproperty_get_method(method) == ICAL_METHOD_CANCEL;
    }

    void Add(icalcomponent* event, icalcomponent* calendar)
    {
        icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        icaltimetype start = startProperty ? icalproperty_get_dtstart(startProperty) : icaltime_null_time();
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
            throw ERefused("it has no start date that can be read");
        if (icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER) && !start.is_date)
            start.zone = ZoneOf(startProperty, calendar);
        const bool recurring = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                               icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        TLength length = LengthOf(event, calendar, start, Clock_);
        if (length.Given && length.Seconds < 0)
            throw ERefused("it ends before it starts");
        // An un-timed event of a single day needs no end of its own.
        if (length.Given && start.is_date && length.Seconds <= kDay)
            length = {};
        if (length.Given && length.Seconds > kMaxLength)
            throw ERefused("it lasts too long");

        TDayEntryRec entry;
        Db_.InitDayEntry(entry);
        SetField(entry.OwnerId, UserId_);
        const char* summary = icalcomponent_get_summary(event);
        const QString description = QString::fromUtf8(summary ? summary : "").simplified();
        SetFieldString(entry.Description, description.isEmpty() ? QStringLiteral("(no title)") : description);
        if (icalproperty* kind = icalcomponent_get_first_property(event, ICAL_CLASS_PROPERTY)) {
            const icalproperty_class value = icalproperty_get_class(kind);
            if (value == ICAL_CLASS_PRIVATE || value == ICAL_CLASS_CONFIDENTIAL)
                entry.Flags |= efPrivate;
        }
        std::vector<std::string> others;
        SetField(entry.CategoryId, CategoryOf(event, others));
        Assign(entry, event);

        TEventDetails details;
        details.Place = PlaceOf(event);
        details.Notes = NotesOf(event);
        // The categories beyond the one an event can have are named in its notes.
        if (!others.empty()) {
            QString named;
            for (const std::string& other : others)
                named += (named.isEmpty() ? "" : "; ") + QString::fromUtf8(other);
            details.Notes = DecodeText(EncodeText(details.Notes + (details.Notes.isEmpty() ? "" : "\n") +
                                                      QStringLiteral("Other categories: ") + named,
                                                  TDetailFile::kMaxNotesBytes + 1));
        }

        const std::vector<TTrigger> own = OwnTriggers(event, recurring);
        if (recurring && AsSeries(event)) {
            AddSeries(event, calendar, start, entry, details, length, own);
            return;
        }
        const char* uidText = icalcomponent_get_uid(event);
        const std::string uid = uidText ? uidText : "";
        std::string refusal;  // why an occurrence was refused; the others go on
        int outside = 0;
        int inRange = 0;
        for (const icaltimetype& t : recurring ? Occurrences(event, calendar, start, From_, To_, Budget_, Clock_)
                                               : std::vector<icaltimetype>{start}) {
            const TWhen when = Clock_.Of(t);
            if (recurring && (when.Date < From_ || when.Date > To_))
                continue;
            ++inRange;
            const int64_t begins = SecondsOf(when);
            const int64_t ends = begins + length.Seconds;
            if (when.Date.year() < 1970 || when.Date.year() > 2037 || ends > kLastEnd) {
                ++outside;
                continue;
            }
            entry.Flags = when.Untimed ? (entry.Flags | efUntimed) : (entry.Flags & ~efUntimed);
            SetField(entry.EntryStamp, StampOf(when));
            details.EndStamp = length.Given ? IdText(ends) : std::string();
            const std::optional<int64_t> due =
                DueOf(own, begins, length.Given ? ends : begins + (when.Untimed ? kDay : 0));
            if (const std::optional<TFound> found = Find(entry, uid, recurring)) {
                try {
                    Merge(*found, entry, details, uid, due);
                } catch (const ERefused& refused) {
                    if (refusal.empty())
                        refusal = refused.what();
                }
                continue;
            }
            if (!Db_.DayEntryFile.Add(entry, ""))
                throw EOrbekoDB(Db_.DayEntryFile.StatusText());
            const std::string id = Db_.DayEntryFile.LastKey();
            WriteDetails(id, entry, details);
            if (!uid.empty() && OurId(uid) != id)
                KeepUid(id, entry, uid);
            if (due)
                AddAlarm(id, *due);
            ++Outcome_.Added;
        }
        if (!refusal.empty())
            throw ERefused(refusal);
        if (outside > 0)
            throw ERefused("its date lies outside 1970..2037");
        if (inRange == 0)
            throw ERefused("it does not occur between " + From_.toString(Qt::ISODate).toStdString() + " and " +
                           To_.toString(Qt::ISODate).toStdString());
    }

    // One rule and nothing else that repeats it: a series, as the diary
    // keeps them. Other recurring events become one event per occurrence.
    // A rule finer than a day is none the diary keeps as a series: it is
    // worked out, within bounds, for the range only.
    static bool AsSeries(icalcomponent* event)
    {
        return icalcomponent_count_properties(event, ICAL_RRULE_PROPERTY) == 1
            && !icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY)
            && StepOf(icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))) == 0;
    }

    // The time as the diary's wall clock shows it, a time without a zone
    // taking the start's.
    TWhen WallClockOf(icaltimetype t, icalproperty* property, icalcomponent* calendar, const icaltimetype& start)
    {
        if (property && icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
            t.zone = ZoneOf(property, calendar);
        else if (!icaltime_is_utc(t) && !t.is_date)
            t.zone = start.zone;
        return Clock_.Of(t);
    }

    // Every series by the UID it was imported with, with its identifier and
    // template; two users who cannot see each other's may each have one.
    std::multimap<std::string, std::pair<std::string, TDayEntryRec>>& SeriesByUid()
    {
        if (!SeriesByUid_) {
            SeriesByUid_.emplace();
            TSeriesStore store(Db_, TStamp().Seconds());
            for (const std::string& id : store.Ids())
                if (const std::optional<TSeries> series = store.Read(id); series && !series->Uid.empty())
                    SeriesByUid_->emplace(series->Uid, std::make_pair(id, series->Template));
        }
        return *SeriesByUid_;
    }

    // The series a UID names among those the user can see: one imported
    // under it, or one this database exported.
    std::string SeriesOf(const std::string& uid)
    {
        const auto [first, last] = SeriesByUid().equal_range(uid);
        for (auto at = first; at != last; ++at)
            if (User_.Sees(at->second.second))
                return at->second.first;
        const std::string ours = OurId(uid);
        if (ours.rfind("series-", 0) != 0)
            return {};
        const std::optional<TSeries> series = TSeriesStore(Db_, TStamp().Seconds()).Read(ours.substr(7));
        return series && User_.Sees(series->Template) ? ours.substr(7) : std::string();
    }

    void AddSeries(icalcomponent* event, icalcomponent* calendar, const icaltimetype& start, TDayEntryRec entry,
                   const TEventDetails& details, const TLength& length, const std::vector<TTrigger>& own)
    {
        const char* uidText = icalcomponent_get_uid(event);
        const std::string uid = uidText ? uidText : "";
        const TWhen when = Clock_.Of(start);
        if (when.Date.year() < 1970 || when.Date.year() > 2037)
            throw ERefused("its date lies outside 1970..2037");
        entry.Flags = when.Untimed ? (entry.Flags | efUntimed) : (entry.Flags & ~efUntimed);
        SetField(entry.EntryStamp, StampOf(when));
        // The rule runs on the diary's wall clock: its end is taken there too.
        icalrecurrencetype recur =
            icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
        if (!icaltime_is_null_time(recur.until)) {
            const TWhen until = recur.until.is_date ? TWhen{QDate(recur.until.year, recur.until.month, recur.until.day),
                                                             QTime(23, 59, 59), false}
                                                    : WallClockOf(recur.until, nullptr, calendar, start);
            recur.until = icaltime_from_timet_with_zone(static_cast<time_t>(SecondsOf(until)), 0, nullptr);
        }
        TSeries series;
        series.RRule = TakeICalText(icalrecurrencetype_as_string_r(&recur));
        series.Template = entry;
        series.Details.Place = details.Place;
        series.Details.Notes = details.Notes;
        series.Duration = length.Given ? length.Seconds : 0;
        series.Uid = uid;
        series.AlarmLead = SeriesLead(own, entry, series.Duration);
        if (const std::string known = uid.empty() ? std::string() : SeriesOf(uid); !known.empty()) {
            UpdateSeries(known, series);
            return;
        }
        // A series lives in the details file: made here when it is not
        // there yet, so that its writes share the import's commits.
        if (!DetailBatch_) {
            DetailsThere_ = true;
            DetailBatch_.emplace(Db_.Details.Writable());
        }
        TSeriesStore store(Db_, TStamp().Seconds());
        TSeriesStore::TResult result;
        const std::string id = store.Create(series, &result);
        if (result != TSeriesStore::TResult::Done)
            throw ERefused("its recurrence rule gives no date");
        if (!uid.empty())
            SeriesByUid().emplace(uid, std::make_pair(id, series.Template));
        // The days taken out of the rule go again.
        std::set<int64_t> excluded;
        std::set<QDate> excludedDays;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            if (t.is_date)
                excludedDays.insert(QDate(t.year, t.month, t.day));
            else
                excluded.insert(SecondsOf(WallClockOf(t, p, calendar, start)));
        }
        for (const TOccurrence& occurrence : store.Occurrences(id)) {
            const QDate day = QDateTime::fromSecsSinceEpoch(occurrence.Original, Qt::UTC).date();
            if (!excluded.count(occurrence.Original) && !excludedDays.count(day)) {
                ++Outcome_.Added;
                continue;
            }
            if (!Db_.DayEntryFile.Delete(occurrence.EventId))
                throw EOrbekoDB(Db_.DayEntryFile.StatusText());
            Db_.Details.RemoveEvent(occurrence.EventId);
        }
    }

    // A changed occurrence of a series in the diary takes the place of the
    // occurrence it changes; false when there is none (it is then an event
    // of its own).
    bool Override(icalcomponent* event, icalcomponent* calendar, bool cancelled)
    {
        const char* uidText = icalcomponent_get_uid(event);
        const std::string seriesId = SeriesOf(uidText ? uidText : "");
        if (seriesId.empty())
            return false;
        icalproperty* which = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        icaltimetype start = startProperty ? icalproperty_get_dtstart(startProperty) : icaltime_null_time();
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
            throw ERefused("it has no start date that can be read");
        if (startProperty && icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER) && !start.is_date)
            start.zone = ZoneOf(startProperty, calendar);
        const int64_t original = SecondsOf(WallClockOf(icalproperty_get_recurrenceid(which), which, calendar, start));
        TSeriesStore store(Db_, TStamp().Seconds());
        for (const TOccurrence& occurrence : store.Occurrences(seriesId)) {
            if (occurrence.Original != original)
                continue;
            if (!User_.MayChange(occurrence.Entry))
                throw ERefused(ForbiddenText(occurrence.Entry));
            // Cancelled on its own: the day is taken out, as a deleted occurrence is.
            if (cancelled) {
                if (!Db_.DayEntryFile.Delete(occurrence.EventId))
                    throw EOrbekoDB(Db_.DayEntryFile.StatusText());
                Db_.Details.RemoveEvent(occurrence.EventId);
                ++Outcome_.Cancelled;
                return true;
            }
            TDayEntryRec entry = occurrence.Entry;
            const char* summary = icalcomponent_get_summary(event);
            const QString description = QString::fromUtf8(summary ? summary : "").simplified();
            if (!description.isEmpty())
                SetFieldString(entry.Description, description);
            const TWhen when = Clock_.Of(start);
            entry.Flags = when.Untimed ? (entry.Flags | efUntimed) : (entry.Flags & ~efUntimed);
            SetField(entry.EntryStamp, StampOf(when));
            TEventDetails details;
            details.Place = PlaceOf(event);
            details.Notes = NotesOf(event);
            const TLength length = LengthOf(event, calendar, start, Clock_);
            if (length.Given && length.Seconds > 0 && !(start.is_date && length.Seconds <= kDay))
                details.EndStamp = IdText(SecondsOf(when) + length.Seconds);
            Db_.Details.WriteEvent(occurrence.EventId, entry, details, &occurrence.Entry);
            if (!Db_.DayEntryFile.Rewrite(entry, occurrence.EventId))
                throw EOrbekoDB(Db_.DayEntryFile.StatusText());
            store.MarkChanged(occurrence.EventId, entry);
            return true;
        }
        return false;
    }

    // The details of an event just added; they fail only for what Add
    // has ruled out already, and then the event goes again.
    void WriteDetails(const std::string& id, const TDayEntryRec& entry, const TEventDetails& details)
    {
        // Without a details file no deleted event has left pieces to clear.
        if (details.Empty() && !DetailsThere_)
            return;
        try {
            Db_.Details.WriteEvent(id, entry, details, nullptr);
        } catch (const std::invalid_argument& refused) {
            if (!Db_.DayEntryFile.Delete(id))
                throw EOrbekoDB(Db_.DayEntryFile.StatusText());
            throw ERefused(refused.what());
        }
        DetailsWritten();
    }

    // The identifier of an event this database exported, from its UID.
    std::string OurId(const std::string& text) const
    {
        const std::size_t at = text.rfind('@');
        if (at == std::string::npos || at == 0 || text.compare(at + 1, std::string::npos, DatabaseUid_) != 0)
            return {};
        return text.substr(0, at);
    }

    // Once a write has made the details file, the rest share its commits.
    void DetailsWritten()
    {
        if (!DetailsThere_) {
            DetailsThere_ = true;
            DetailBatch_.emplace(Db_.Details.File());
        }
    }

    // Keeps the UID of another program (or of an event of ours the user
    // could not see) with the event, so that the next import finds it.
    void KeepUid(const std::string& id, const TDayEntryRec& entry, const std::string& uid)
    {
        Db_.Details.SetEventUid(id, entry, uid);
        DetailsWritten();
    }

    // The user of an ATTENDEE: by address first, which names one user; else
    // by full name. None for someone who is no user.
    const std::string* UserOf(icalproperty* person) const
    {
        if (const auto byAddress = UsersByAddress_.find(AddressOf(person)); byAddress != UsersByAddress_.end())
            return &byAddress->second;
        if (const auto byName = UsersByName_.find(NameOf(person)); byName != UsersByName_.end())
            return &byName->second;
        return nullptr;
    }

    // The importing user's VALARMs of an event; those of other people and
    // those whose time the diary cannot keep are counted. One with people
    // is his when he is among them; a mail to nobody reaches no one.
    std::vector<TTrigger> OwnTriggers(icalcomponent* event, bool recurring)
    {
        std::vector<TTrigger> own;
        for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
            bool people = false;
            bool his = false;
            for (icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_ATTENDEE_PROPERTY); p;
                 p = icalcomponent_get_next_property(alarm, ICAL_ATTENDEE_PROPERTY)) {
                people = true;
                const std::string* user = UserOf(p);
                his = his || (user && *user == UserId_);
            }
            icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
            const bool mail = action && icalproperty_get_action(action) == ICAL_ACTION_EMAIL;
            if (people && !his) {
                ++Counts_.Others;
                continue;
            }
            icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            const icaltriggertype value = trigger ? icalproperty_get_trigger(trigger) : icaltriggertype_from_int(0);
            const bool absolute = !icaltime_is_null_time(value.time);
            // An alarm at one moment fits one event, never every occurrence.
            if ((mail && !people) || !trigger ||
                (absolute ? recurring || !Exists(value.time) : icaldurationtype_is_bad_duration(value.duration))) {
                ++Counts_.Alarms;
                continue;
            }
            icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            own.push_back({value, related && icalparameter_get_related(related) == ICAL_RELATED_END});
        }
        // The diary holds one alarm per user and event.
        if (own.size() > 1)
            Counts_.Extra += own.size() - 1;
        return own;
    }

    // When the earliest of his alarms is due for an occurrence from begins
    // to ends (wall-clock stamps); none without one, or when it falls
    // outside what a stamp can hold.
    std::optional<int64_t> DueOf(const std::vector<TTrigger>& own, int64_t begins, int64_t ends)
    {
        std::optional<int64_t> due;
        for (const TTrigger& trigger : own) {
            const int64_t at = !icaltime_is_null_time(trigger.Trigger.time)
                                   ? SecondsOf(Clock_.Of(trigger.Trigger.time))
                                   : (trigger.FromEnd ? ends : begins) + icaldurationtype_as_int(trigger.Trigger.duration);
            if (!due || at < *due)
                due = at;
        }
        if (due && (*due < 0 || *due >= kLastEnd)) {
            ++Counts_.Alarms;
            return std::nullopt;
        }
        return due;
    }

    // His alarm of a series, as its lead before every start. A series' alarm
    // goes to all its assignees: kept only when he is the only one.
    std::optional<int64_t> SeriesLead(const std::vector<TTrigger>& own, const TDayEntryRec& entry, int64_t duration)
    {
        if (own.empty())
            return std::nullopt;
        const bool alone = std::all_of(std::begin(entry.AssigneeIds), std::end(entry.AssigneeIds), [&](const auto& slot) {
            return IdValue(FieldText(slot)) == 0 || FieldText(slot) == UserId_;
        });
        if (!alone) {
            ++Counts_.Alarms;
            return std::nullopt;
        }
        std::optional<int64_t> lead;
        for (const TTrigger& trigger : own) {
            const int64_t before =
                -(icaldurationtype_as_int(trigger.Trigger.duration) + (trigger.FromEnd ? duration : 0));
            if (!lead || before > *lead)
                lead = before;
        }
        return lead;
    }

    // The user's alarms of an event, by identifier.
    std::vector<std::pair<std::string, TAlarmRec>> HisAlarms(const std::string& entryId)
    {
        std::vector<std::pair<std::string, TAlarmRec>> alarms;
        TAlarmRec alarm;
        TKeyWalk walk = TKeyWalk::Prefix(Db_.AlarmFile, TOrbekoDB::AlarmEntryKey, entryId);
        while (walk.Next(alarm))
            if (FieldText(alarm.UserId) == UserId_)
                alarms.emplace_back(walk.Id(), alarm);
        return alarms;
    }

    void AddAlarm(const std::string& entryId, int64_t due)
    {
        TAlarmRec alarm{};
        alarm.Flags = afAlarmed;
        SetField(alarm.EntryId, entryId);
        SetAlarmUser(alarm, UserId_);
        SetAlarmStamp(alarm, IdText(due));
        if (!Db_.AlarmFile.Add(alarm, ""))
            throw EOrbekoDB(Db_.AlarmFile.StatusText());
    }

    // Why an event the user may not change stays as it is.
    std::string ForbiddenText(const TDayEntryRec& entry)
    {
        TUserRec owner;
        std::string name = FieldText(entry.OwnerId);
        if (FindRecord(Db_.UserFile, owner, TOrbekoDB::UserIdKey, name))
            name = FieldText(owner.FullName).empty() ? FieldText(owner.UserName) : FieldText(owner.FullName);
        return "it would change an event of " + name + ", which you may not change";
    }

    // The event of the diary an occurrence stands for, among those the user
    // can see: by its UID (for a repeating VEVENT the one at the same
    // start), else by its start and description.
    std::optional<TFound> Find(const TDayEntryRec& wanted, const std::string& uid, bool recurring)
    {
        if (!uid.empty()) {
            std::optional<TFound> first;
            const std::string ours = OurId(uid);
            // True once the event at the same start is found.
            const auto consider = [&](const std::string& id, const TDetailRec* piece) {
                TDayEntryRec stored;
                if (!FindRecord(Db_.DayEntryFile, stored, TOrbekoDB::DayEntryIdKey, id) ||
                    (piece && !TDetailFile::Belongs(*piece, stored)) || !User_.Sees(stored))
                    return false;
                const bool sameStart = FieldText(stored.EntryStamp) == FieldText(wanted.EntryStamp);
                if (sameStart || (!first && !recurring))
                    first = TFound{id, stored, true};
                return sameStart;
            };
            if (!ours.empty() && consider(ours, nullptr))
                return first;
            if (DetailsThere_)
                for (const auto& [id, piece] : Db_.Details.EventsWithUid(uid))
                    if (consider(id, &piece))
                        return first;
            if (first)
                return first;
        }
        TFound found;
        const std::string stamp = FieldText(wanted.EntryStamp);
        TKeyWalk walk = TKeyWalk::From(Db_.DayEntryFile, TOrbekoDB::DayEntryStampKey, stamp, stamp, gcUpTo);
        while (walk.Next(found.Entry))
            if (FieldText(found.Entry.Description) == FieldText(wanted.Description) && User_.Sees(found.Entry)) {
                found.Id = walk.Id();
                return found;
            }
        return std::nullopt;
    }

    // What the file says of an event, put on the event as it is stored: its
    // owner, assignees and anything else the file does not speak of stay.
    static TDayEntryRec Changed(const TDayEntryRec& stored, const TDayEntryRec& wanted)
    {
        TDayEntryRec entry = stored;
        SetField(entry.Description, FieldText(wanted.Description));
        SetField(entry.EntryStamp, FieldText(wanted.EntryStamp));
        SetField(entry.CategoryId, FieldText(wanted.CategoryId));
        constexpr int32_t said = efUntimed | efPrivate;
        entry.Flags = (stored.Flags & ~said) | (wanted.Flags & said);
        return entry;
    }

    static bool SameEvent(const TDayEntryRec& a, const TDayEntryRec& b)
    {
        return a.Flags == b.Flags && FieldText(a.Description) == FieldText(b.Description) &&
               FieldText(a.EntryStamp) == FieldText(b.EntryStamp) && FieldText(a.CategoryId) == FieldText(b.CategoryId);
    }

    // Brings an event found in the diary to what the file says of it, his
    // alarm with it: skipped when it holds that already, refused when he
    // may not change it.
    void Merge(const TFound& found, const TDayEntryRec& wanted, const TEventDetails& details, const std::string& uid,
               std::optional<int64_t> due)
    {
        const auto differs = [&](const TDayEntryRec& stored, const std::vector<std::pair<std::string, TAlarmRec>>& alarms) {
            const TEventDetails before = DetailsThere_ ? Db_.Details.Event(found.Id, stored) : TEventDetails();
            const bool alarm = due && !(alarms.size() == 1 && FieldText(alarms[0].second.AlarmStamp) == IdText(*due));
            return std::make_pair(!SameEvent(Changed(stored, wanted), stored) || !(before == details), alarm);
        };
        const bool keepUid = !uid.empty() && !found.ByUid;
        const auto [changed, alarmChanged] = differs(found.Entry, due ? HisAlarms(found.Id) : decltype(HisAlarms(""))());
        if (!changed && !alarmChanged && !(keepUid && User_.MayChange(found.Entry))) {
            ++Outcome_.Skipped;
            return;
        }
        if (!User_.MayChange(found.Entry))
            throw ERefused(ForbiddenText(found.Entry));
        // Changed under the event's lock, read again there.
        const TRecordLock lock(Db_.DayEntryFile, found.Id);
        TDayEntryRec stored;
        if (!lock.Held() && !changed && !alarmChanged) {
            ++Outcome_.Skipped;  // only its UID was to be kept: the next import keeps it
            return;
        }
        if (!lock.Held())
            throw ERefused("its event in the diary is locked by another user");
        if (!FindRecord(Db_.DayEntryFile, stored, TOrbekoDB::DayEntryIdKey, found.Id))
            throw ERefused("its event in the diary was deleted meanwhile");
        const std::vector<std::pair<std::string, TAlarmRec>> alarms = due ? HisAlarms(found.Id) : decltype(alarms)();
        const auto [nowChanged, nowAlarm] = differs(stored, alarms);
        std::vector<TRecordLock> alarmLocks;
        if (nowAlarm)
            for (const auto& [id, alarm] : alarms)
                if (!alarmLocks.emplace_back(Db_.AlarmFile, id).Held())
                    throw ERefused("its alarm in the diary is locked by another user");
        const TDayEntryRec entry = Changed(stored, wanted);
        if (nowChanged) {
            if (!(details.Empty() && !DetailsThere_)) {
                try {
                    Db_.Details.WriteEvent(found.Id, entry, details, &stored);
                } catch (const std::invalid_argument& refused) {
                    throw ERefused(refused.what());
                }
                DetailsWritten();
            }
            if (!Db_.DayEntryFile.Rewrite(entry, found.Id))
                throw EOrbekoDB(Db_.DayEntryFile.StatusText());
            // An occurrence changed on its own stays so when its series changes.
            TSeriesStore store(Db_, TStamp().Seconds());
            if (DetailsThere_ && store.LinkOf(found.Id, entry))
                store.MarkChanged(found.Id, entry);
        }
        if (keepUid)
            KeepUid(found.Id, entry, uid);
        if (nowAlarm) {
            for (const auto& [id, alarm] : alarms)
                if (!Db_.AlarmFile.Delete(id))
                    throw EOrbekoDB(Db_.AlarmFile.StatusText());
            AddAlarm(found.Id, *due);
        }
        ++(nowChanged || nowAlarm ? Outcome_.Updated : Outcome_.Skipped);
    }

    // A rule as libical writes it, so that the same rule written otherwise
    // is no change.
    static std::string RuleText(const std::string& rrule)
    {
        icalrecurrencetype recur = icalrecurrencetype_from_string(rrule.c_str());
        icalerror_clear_errno();
        return TakeICalText(icalrecurrencetype_as_string_r(&recur));
    }

    // A series the user can see that the file names again: its rule, times
    // and what its events say become the file's, as far as the series store
    // can change them, its days taken out or changed on their own kept.
    void UpdateSeries(const std::string& id, const TSeries& wanted)
    {
        TSeriesStore store(Db_, TStamp().Seconds());
        std::optional<TSeries> series = store.Read(id);
        if (!series)
            throw ERefused("its series in the diary was deleted meanwhile");
        TSeries changed = *series;
        changed.RRule = wanted.RRule;
        changed.Template = Changed(series->Template, wanted.Template);
        changed.Details.Place = wanted.Details.Place;
        changed.Details.Notes = wanted.Details.Notes;
        changed.Duration = wanted.Duration;
        // Its alarm goes to all its assignees: his alone only when the file gives one.
        if (wanted.AlarmLead)
            changed.AlarmLead = wanted.AlarmLead;
        if (RuleText(changed.RRule) == RuleText(series->RRule) && SameEvent(changed.Template, series->Template) &&
            changed.Details.Place == series->Details.Place && changed.Details.Notes == series->Details.Notes &&
            changed.Duration == series->Duration && changed.AlarmLead == series->AlarmLead) {
            ++Outcome_.Skipped;
            return;
        }
        if (!User_.MayChange(series->Template))
            throw ERefused(ForbiddenText(series->Template));
        switch (store.ChangeAll(changed, true)) {
        case TSeriesStore::TResult::Done:
            ++Outcome_.Updated;
            return;
        case TSeriesStore::TResult::Locked:
            throw ERefused("its series in the diary is locked by another user");
        case TSeriesStore::TResult::NoOccurrence:
            throw ERefused("its recurrence rule gives no date");
        case TSeriesStore::TResult::Missing:
            throw ERefused("its series in the diary was deleted meanwhile");
        }
    }

    // The category of the first CATEGORIES name the diary knows, else of the
    // first, made then; the other names in others. libical gives each name
    // of a list as a property of its own, its escaped commas kept.
    std::string CategoryOf(icalcomponent* event, std::vector<std::string>& others)
    {
        std::vector<std::string> names;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
            const char* value = icalproperty_get_categories(p);
            TCategoryRec category{};
            SetFieldString(category.Description, QString::fromUtf8(value ? value : "").simplified());
            if (const std::string name = FieldText(category.Description);
                !name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        if (names.empty())
            return kNoneId;
        std::size_t chosen = 0;
        std::string id;
        for (std::size_t at = 0; at < names.size() && id.empty(); ++at)
            if (!(id = KnownCategory(names[at])).empty())
                chosen = at;
        if (id.empty()) {
            TCategoryRec category{};
            SetField(category.Description, names[0]);
            if (!Db_.CategoryFile.Add(category, ""))
                throw EOrbekoDB(Db_.CategoryFile.StatusText());
            id = Db_.CategoryFile.LastKey();
            Categories_.emplace(QString::fromStdString(names[0]).toUpper().toStdString(), id);
        }
        for (std::size_t at = 0; at < names.size(); ++at)
            if (at != chosen)
                others.push_back(names[at]);
        return id;
    }

    // The category of that description; empty when the diary has none.
    std::string KnownCategory(const std::string& description)
    {
        const std::string key = QString::fromStdString(description).toUpper().toStdString();
        if (const auto known = Categories_.find(key); known != Categories_.end())
            return known->second;
        TCategoryRec stored;
        if (!FindRecord(Db_.CategoryFile, stored, TOrbekoDB::CategoryDescriptionKey, description))
            return {};
        Categories_.emplace(key, Db_.CategoryFile.LastKey());
        return Db_.CategoryFile.LastKey();
    }

    void Assign(TDayEntryRec& entry, icalcomponent* event)
    {
        // The attendees keep their order; the importing user heads the list
        // unless he is among them.
        std::vector<std::string> assignees;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
            const std::string* user = UserOf(p);
            if (!user)
                ++Strangers_;
            else if (std::find(assignees.begin(), assignees.end(), *user) == assignees.end())
                assignees.push_back(*user);
        }
        if (std::find(assignees.begin(), assignees.end(), UserId_) == assignees.end())
            assignees.insert(assignees.begin(), UserId_);
        for (std::size_t slot = 0; slot < assignees.size() && slot < std::size(entry.AssigneeIds); ++slot)
            SetField(entry.AssigneeIds[slot], assignees[slot]);
    }

    TOrbekoDB& Db_;
    const TEntryAccess& User_;
    const std::string& UserId_;
    const QDate From_;
    const QDate To_;
    const TICalImport::TLimits Limits_;
    TICalImport::TOutcome& Outcome_;
    TBudget Budget_{};
    TWallClock Clock_;
    std::size_t Strangers_ = 0;  // attendees of the event at hand who are not users
    const std::string DatabaseUid_;  // what follows the "@" of our UIDs
    std::multimap<std::string, std::string> UsersByName_;
    std::multimap<std::string, std::string> UsersByAddress_;
    std::map<std::string, std::string> Categories_;
    bool DetailsThere_ = false;
    // The details share commits as the events do; begun once the file is
    // there.
    std::optional<TWriteBatch> DetailBatch_;

    struct TOverride
    {
        icalcomponent* Event;
        icalcomponent* Calendar;
        int Number;
    };
    std::vector<TOverride> Overrides_;
    std::optional<std::multimap<std::string, std::pair<std::string, TDayEntryRec>>> SeriesByUid_;
    struct TAlarmCounts
    {
        std::size_t Alarms = 0;
        std::size_t Others = 0;
        std::size_t Extra = 0;
    };
    TAlarmCounts Counts_;  // of the event at hand
};

// The text without its lines that hold a NUL byte, with their folded
// continuations: libical reads text up to the first NUL, and would lose all
// that follows it.
std::string WithoutNulLines(const std::string& text, std::vector<std::string>& reports)
{
    std::string kept;
    kept.reserve(text.size());
    bool dropping = false;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, end - start);
        ++number;
        start = end;
        const bool continued = line[0] == ' ' || line[0] == '\t';
        if (line.find('\0') != std::string_view::npos) {
            reports.push_back("line " + std::to_string(number) + ": it holds a NUL byte and is left out");
            dropping = true;
        } else if (!(dropping && continued)) {
            dropping = false;
            kept.append(line);
        }
    }
    return kept;
}

// How many changes of offset a VTIMEZONE's rules give up to 2037, which is
// what libical works out for it whole; a rule that repeats more often than
// yearly is taken as giving more than any zone may.
std::size_t ChangesOf(icalcomponent* zone, std::size_t limit)
{
    std::size_t changes = 0;
    for (icalcomponent* o = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); o;
         o = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(o);
        if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT)
            continue;
        changes += 1 + icalcomponent_count_properties(o, ICAL_RDATE_PROPERTY);
        icalproperty* first = icalcomponent_get_first_property(o, ICAL_DTSTART_PROPERTY);
        const int from = first ? icalproperty_get_dtstart(first).year : 1970;
        for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(o, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (rule.freq != ICAL_YEARLY_RECURRENCE)
                return limit + 1;
            int years = (icaltime_is_null_time(rule.until) ? 2037 : std::min(2037, rule.until.year)) - from + 1;
            if (rule.count > 0)
                years = std::min(years, rule.count);
            changes += static_cast<std::size_t>(std::max(0, years));
        }
    }
    return changes;
}

// Marks the time zones of a calendar that cost more than the limit to work
// out, and takes them out, so that libical never works them out.
void RefuseLargeZones(icalcomponent* calendar, std::size_t limit, std::vector<std::string>& reports)
{
    std::vector<icalcomponent*> refused;
    for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        const std::size_t changes = ChangesOf(zone, limit);
        if (changes <= limit)
            continue;
        icalproperty* tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const std::string name = tzid ? icalproperty_get_tzid(tzid) : "";
        reports.push_back("time zone \"" + name + "\": refused: its rules give more than " + std::to_string(limit) +
                          " changes of offset");
        icalproperty* mark = icalproperty_new_x(name.c_str());
        icalproperty_set_x_name(mark, kRefusedZone);
        icalcomponent_add_property(calendar, mark);
        refused.push_back(zone);
    }
    for (icalcomponent* zone : refused) {
        icalcomponent_remove_component(calendar, zone);
        icalcomponent_free(zone);
    }
}

}  // namespace

std::string TICalImport::TOutcome::Summary() const
{
    std::string text = "Added " + std::to_string(Added) + " event" + (Added == 1 ? "" : "s") + ", " +
                       (Updated > 0 ? "updated " + std::to_string(Updated) + ", " : "") + "skipped " +
                       std::to_string(Skipped) + " already in the diary, refused " + std::to_string(Refused) +
                       (Cancelled > 0 ? ", passed over " + std::to_string(Cancelled) + " cancelled" : "") + ".";
    std::string lost;
    const auto count = [&lost](std::size_t n, const char* one, const char* many) {
        if (n > 0)
            lost += (lost.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
    };
    count(StrangerAttendees, "attendee who is not a user of the diary", "attendees who are not users of the diary");
    count(OthersAlarms, "alarm of other people", "alarms of other people");
    count(ExtraAlarms, "alarm beyond the one an event keeps", "alarms beyond the one an event keeps");
    count(Alarms, "alarm", "alarms");
    count(Attachments, "attachment", "attachments");
    if (!lost.empty())
        text += "\rNot kept: " + lost + ".";
    for (const std::string& report : Reports)
        text += "\r" + report;
    return text;
}

TICalImport::TICalImport(TOrbekoDB& db, std::string userId) : TICalImport(db, std::move(userId), TLimits())
{
}

TICalImport::TICalImport(TOrbekoDB& db, std::string userId, TLimits limits)
    : TICalImport(db, std::move(userId), TDiaryZone::Of(db), limits)
{
}

TICalImport::TICalImport(TOrbekoDB& db, std::string userId, QTimeZone zone)
    : TICalImport(db, std::move(userId), std::move(zone), TLimits())
{
}

TICalImport::TICalImport(TOrbekoDB& db, std::string userId, QTimeZone zone, TLimits limits)
    : Db_(db), User_(TEntryAccess::Of(db.UserFile, userId)), Zone_(std::move(zone)), Limits_(limits)
{
}

TICalImport::TOutcome TICalImport::Import(const std::string& text, const QDate& from, const QDate& to)
{
    TOutcome outcome;
    const std::string kept = WithoutNulLines(text, outcome.Reports);
    for (std::string& report : SplitCharacterFolds(kept))
        outcome.Reports.push_back(std::move(report));
    for (std::string& report : EmptyParameters(kept))
        outcome.Reports.push_back(std::move(report));
    TICalComponent root(icalparser_parse_string(kept.c_str()));
    if (!root) {
        outcome.NoCalendar = true;
        outcome.Reports.push_back("the file holds no iCalendar data");
        return outcome;
    }
    // A file may hold one calendar, several, or a bare event.
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    } else {
        calendars.push_back(root.get());
    }
    for (icalcomponent* calendar : calendars)
        if (icalcomponent_isa(calendar) == ICAL_VCALENDAR_COMPONENT)
            RefuseLargeZones(calendar, Limits_.ZoneChanges, outcome.Reports);
    TImportRun run(Db_, User_, Zone_, from, to, Limits_, outcome);
    // The events share commits: one synced commit each made a large file
    // take minutes. Their alarms too.
    TWriteBatch batch(Db_.DayEntryFile);
    TWriteBatch alarmBatch(Db_.AlarmFile);
    int number = 0;
    for (icalcomponent* calendar : calendars) {
        if (icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT) {
            run.Event(calendar, nullptr, ++number);
            continue;
        }
        if (!icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY))
            outcome.Reports.push_back("the calendar has no VERSION: it may not be iCalendar 2.0");
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            run.Event(event, calendar, ++number);
    }
    run.Overrides();
    if (!batch.Commit())
        throw EOrbekoDB(Db_.DayEntryFile.StatusText());
    if (!alarmBatch.Commit())
        throw EOrbekoDB(Db_.AlarmFile.StatusText());
    if (!run.Commit())
        throw EOrbekoDB(Db_.Details.File().StatusText());
    return outcome;
}
