#include "MainWindowFixture.h"
#include "events/EventCommands.h"
#include "events/EventMove.h"
#include "kfstore/RecordLock.h"
#include "series/SeriesStore.h"
#include "storage/KeyWalk.h"
#include "storage/Stamp.h"
#include "support/ClockScript.h"
#include "support/MailTransportFake.h"
#include "views/DragGhost.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QDateTime kThursday(QDate(2025, 3, 6), QTime(15, 20));
const std::string kMe = "0000000001";  // JSMITH, the first administrator
const QTime kNine(9, 0);

// One drag on the day view's first row and what it leaves.
struct TDragCase
{
    const char* Name;
    bool OnTheEnd;        // pressed on the row's last pixels
    int Pixels;           // moved down, or up when negative
    bool Escape;          // Esc before the release
    bool LockedElsewhere; // another workstation holds the entry
    bool OthersEvent;     // BOB's event, and the user may not change others'
    QTime Start;
    QTime End;
    QTime AlarmDue;
    const char* Message;  // told, or none
};

const TDragCase kDrags[] = {
    {"moved an hour later", false, 48, false, false, false, QTime(10, 0), QTime(11, 0), QTime(9, 45), nullptr},
    {"moved half an hour earlier", false, -24, false, false, false, QTime(8, 30), QTime(9, 30), QTime(8, 15),
     nullptr},
    {"its end dragged half an hour later", true, 24, false, false, false, kNine, QTime(10, 30), QTime(8, 45),
     nullptr},
    {"cancelled with Esc", false, 48, true, false, false, kNine, QTime(10, 0), QTime(8, 45), nullptr},
    {"locked on another workstation", false, 48, false, true, false, kNine, QTime(10, 0), QTime(8, 45),
     kEditLockedText},
    {"another user's event without the right", false, 48, false, false, true, kNine, QTime(10, 0), QTime(8, 45),
     nullptr},
};

class EventDragTest : public TMainWindowFixture
{
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        Clock_ = std::make_unique<TClockScript>(kThursday);
        TfrmMain& window = Window();
        window.FormActivate();
        ASSERT_FALSE(window.Ended());
        Bob = AddUser("BOB", "", urAddEntries);
        Other = Connect();
        window.resize(800, 600);
        window.show();
        window.actToolsViewDayExecute();
        Day().ShowDate(kThursday);
    }

    std::string AddEntry(const std::string& owner, const std::string& also = {})
    {
        TDayEntryRec entry;
        Other->InitDayEntry(entry);
        SetField(entry.EntryStamp, StampOf(QDateTime(QDate(2025, 3, 6), kNine)));
        SetField(entry.OwnerId, owner);
        SetField(entry.CategoryId, "0000000000");
        SetField(entry.Description, "Budget meeting");
        SetField(entry.AssigneeIds[0], owner);
        if (!also.empty())
            SetField(entry.AssigneeIds[1], also);
        TAlarmRec alarm;
        Other->InitAlarm(alarm);
        alarm.Flags = afAlarmed;
        SetField(alarm.AlarmStamp, StampOf(QDateTime(QDate(2025, 3, 6), QTime(8, 45))));
        TEventDetails details;
        details.EndStamp = StampOf(QDateTime(QDate(2025, 3, 6), QTime(10, 0)));
        return TEventCommands(*Other).AddEvent(entry, alarm, details);
    }

    // Presses on the first row (its middle, or its last pixels), moves
    // the pointer down by pixels and releases it, pressing Esc before.
    void Drag(bool onTheEnd, int pixels, bool escape)
    {
        Window().RefreshView();
        TDayViewList& list = Day().List();
        const QRect row = list.visualRect(list.model()->index(0, 0));
        const QPoint from(row.center().x(), onTheEnd ? row.bottom() - 1 : row.center().y());
        DragOn(list.viewport(), &list, from, from + QPoint(0, pixels), escape);
    }

    // Presses at `from` on surface, moves the pointer there by way of the
    // middle, presses Esc on `keys` when asked and releases; notes whether
    // the faded row showed on the way and is gone after.
    void DragOn(QWidget* surface, QWidget* keys, const QPoint& from, const QPoint& to, bool escape)
    {
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QTest::mouseMove(surface, from + (to - from) / 2);
        QTest::mouseMove(surface, to);
        GhostDuring = GhostShown();
        TipDuring = QToolTip::text();
        if (escape)
            QTest::keyClick(keys, Qt::Key_Escape);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        GhostAfter = GhostShown();
    }
    bool GhostShown()
    {
        const auto* ghost = Window().findChild<QWidget*>(QString::fromLatin1(TDragGhost::ObjectName));
        return ghost && ghost->isVisible();
    }

    // A weekly series on Thursdays at nine for an hour, from 6 March.
    std::string AddSeries()
    {
        TSeries series;
        series.RRule = "FREQ=WEEKLY;BYDAY=TH";
        Other->InitDayEntry(series.Template);
        SetField(series.Template.EntryStamp, StampOf(QDateTime(QDate(2025, 3, 6), kNine)));
        SetField(series.Template.OwnerId, kMe);
        SetField(series.Template.AssigneeIds[0], kMe);
        SetField(series.Template.Description, "Staff meeting");
        series.Duration = 3600;
        return TSeriesStore(*Other, IdValue(StampOf(kThursday))).Create(series);
    }
    // When the series' occurrences of a day start; none when it has none
    // that day, and a doubled day fails.
    std::optional<QTime> MeetingOn(const QDate& day)
    {
        std::optional<QTime> found;
        TDayEntryRec entry;
        TKeyWalk walk = TKeyWalk::All(Other->DayEntryFile, TOrbekoDB::DayEntryIdKey);
        while (walk.Next(entry)) {
            const QDateTime start = DateTimeOf(FieldText(entry.EntryStamp));
            if (start.date() != day || FieldText(entry.Description) != "Staff meeting")
                continue;
            EXPECT_FALSE(found) << "two on " << day.toString().toStdString();
            found = start.time();
        }
        return found;
    }

    QTime StartOf(const std::string& id)
    {
        TDayEntryRec entry{};
        EXPECT_TRUE(FindRecord(Other->DayEntryFile, entry, TOrbekoDB::DayEntryIdKey, id));
        return DateTimeOf(FieldText(entry.EntryStamp)).time();
    }
    QTime EndOf(const std::string& id)
    {
        TDayEntryRec entry{};
        EXPECT_TRUE(FindRecord(Other->DayEntryFile, entry, TOrbekoDB::DayEntryIdKey, id));
        return DateTimeOf(Other->Details.Event(id, entry).EndStamp).time();
    }
    QTime AlarmOf(const std::string& id) { return AlarmAt(id).time(); }
    QDateTime AlarmAt(const std::string& id)
    {
        TAlarmRec alarm;
        TKeyWalk walk = TKeyWalk::Prefix(Other->AlarmFile, TOrbekoDB::AlarmEntryKey, id);
        EXPECT_TRUE(walk.Next(alarm));
        return DateTimeOf(FieldText(alarm.AlarmStamp));
    }
    static QDateTime DateTimeOf(const std::string& stamp)
    {
        TStamp at;
        at.SetSeconds(static_cast<int32_t>(IdValue(stamp)));
        return at.AsDateTime();
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TShownMessage& shown : Messages_.Shown())
            texts.append(shown.Text);
        return texts.mid(1);  // after the welcome of the first administrator
    }

    std::unique_ptr<TClockScript> Clock_;
    std::unique_ptr<TOrbekoDB> Other;  // another workstation
    std::string Bob;
    TMailTransportFake Mail_;
    bool GhostDuring = false;
    bool GhostAfter = false;
    QString TipDuring;
};

// What the tip by the pointer says of a drop at `start`, for an hour.
QString Tip(const QDateTime& start)
{
    return QLocale().toString(start.date(), QStringLiteral("ddd dd ")) + start.toString(QStringLiteral("hh:mm")) +
           QChar(0x2013) + start.addSecs(3600).toString(QStringLiteral("hh:mm"));
}

TEST_F(EventDragTest, ADragMovesOrResizesTheEventThroughItsLock)
{
    for (const TDragCase& c : kDrags) {
        SCOPED_TRACE(c.Name);
        SetRights(c.OthersEvent ? urAddEntries : urAddEntries | urAdminister | urModifyOthers);
        const int told = static_cast<int>(Messages_.Shown().size());
        const std::string id = AddEntry(c.OthersEvent ? Bob : kMe);
        {
            std::unique_ptr<TRecordLock> lock;
            if (c.LockedElsewhere)
                lock = std::make_unique<TRecordLock>(Other->DayEntryFile, id);
            Drag(c.OnTheEnd, c.Pixels, c.Escape);
        }
        EXPECT_EQ(StartOf(id), c.Start);
        EXPECT_EQ(EndOf(id), c.End);
        EXPECT_EQ(AlarmOf(id), c.AlarmDue);
        // Only an event that may be dragged follows the pointer.
        EXPECT_EQ(GhostDuring, !c.OthersEvent);
        EXPECT_FALSE(GhostAfter);
        const QStringList texts = MessageTexts().mid(told - 1);
        if (c.Message) {
            EXPECT_EQ(texts, QStringList{QString::fromLatin1(c.Message)});
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
        }
        TEventCommands(*Other).DeleteEvent(id);
    }
}

TEST_F(EventDragTest, CtrlZTakesTheLastMoveBackUnlessTheEventChangedSince)
{
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "changed since" : "untouched");
        const int told = static_cast<int>(Messages_.Shown().size());
        const std::string id = AddEntry(kMe);
        Drag(false, 48, false);
        ASSERT_EQ(StartOf(id), QTime(10, 0));
        if (changedSince) {
            const std::string later = StampOf(QDateTime(QDate(2025, 3, 6), QTime(14, 0)));
            ASSERT_EQ(TEventMove(*Other).Move(id, later, ""), TEventResult::Done);
        }
        Action("actEventUndoMove").trigger();
        EXPECT_EQ(StartOf(id), changedSince ? QTime(14, 0) : kNine);
        const QStringList texts = MessageTexts().mid(told - 1);
        if (changedSince) {
            EXPECT_EQ(texts, QStringList{QString::fromLatin1(kUndoChangedText)});
        } else {
            EXPECT_TRUE(texts.isEmpty());
            EXPECT_EQ(AlarmOf(id), QTime(8, 45));
        }
        TEventCommands(*Other).DeleteEvent(id);
    }
}

TEST_F(EventDragTest, ADropInTheWeekTakesTheDayFromTheColumnAndTheTimeFromTheDistance)
{
    // Monday's list lies beside Thursday's, Friday's below it.
    const struct
    {
        const char* Name;
        int Day;   // 0 = Monday
        int Down;  // pixels below the press; 0: the middle of the day
        QDate Date;
    } cases[] = {{"Monday, an hour lower", 0, 48, QDate(2025, 3, 3)},
                 {"Monday, half an hour higher", 0, -24, QDate(2025, 3, 3)},
                 {"Thursday itself, an hour lower", 3, 48, QDate(2025, 3, 6)},
                 {"Friday, the middle of its day", 4, 0, QDate(2025, 3, 7)}};
    Window().actToolsViewWeekExecute();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string id = AddEntry(kMe);
        Window().RefreshView();
        TDayViewList& thursday = Week().Days(3).List();
        QWidget* surface = thursday.viewport();
        const QPoint from = thursday.visualRect(thursday.model()->index(0, 0)).center();
        TDayView& target = Week().Days(c.Day);
        const QPoint middle = surface->mapFromGlobal(target.mapToGlobal(target.rect().center()));
        const QPoint to = c.Down != 0 ? QPoint(middle.x(), from.y() + c.Down) : middle;
        DragOn(surface, &thursday, from, to, false);
        EXPECT_TRUE(GhostDuring);
        EXPECT_FALSE(GhostAfter);
        // 5 minutes for every 4 pixels, kept within the day.
        const int minutes = std::clamp(9 * 60 + (to.y() - from.y()) / 4 * 5, 0, 23 * 60 + 55);
        const QDateTime wanted(c.Date, QTime(minutes / 60, minutes % 60));
        TDayEntryRec entry{};
        ASSERT_TRUE(FindRecord(Other->DayEntryFile, entry, TOrbekoDB::DayEntryIdKey, id));
        EXPECT_EQ(DateTimeOf(FieldText(entry.EntryStamp)), wanted);
        EXPECT_EQ(DateTimeOf(Other->Details.Event(id, entry).EndStamp), wanted.addSecs(3600));
        EXPECT_EQ(AlarmAt(id), wanted.addSecs(-15 * 60));
        EXPECT_EQ(TipDuring, Tip(wanted));
        TEventCommands(*Other).DeleteEvent(id);
    }
}

// One drag of the event's line in the month view and where it leaves the event.
struct TMonthDropCase
{
    const char* Name;
    int Cell;  // the grid's day it is dropped on; 10 is its own
    bool Escape;
    bool LockedElsewhere;
    bool OthersEvent;  // BOB's, and the user may not change others'
    QDate Date;
    const char* Message;
};

const TMonthDropCase kMonthDrops[] = {
    {"to the next day", 11, false, false, false, QDate(2025, 3, 7), nullptr},
    {"a week later", 17, false, false, false, QDate(2025, 3, 13), nullptr},
    {"to a day of February the grid shows", 2, false, false, false, QDate(2025, 2, 26), nullptr},
    {"cancelled with Esc", 11, true, false, false, QDate(2025, 3, 6), nullptr},
    {"locked on another workstation", 11, false, true, false, QDate(2025, 3, 6), kEditLockedText},
    {"another user's event without the right", 11, false, false, true, QDate(2025, 3, 6), nullptr},
};

TEST_F(EventDragTest, ALineDroppedOnAnotherDayOfTheMonthMovesTheEventThereAtItsTime)
{
    Window().actToolsViewMonthExecute();
    for (const TMonthDropCase& c : kMonthDrops) {
        SCOPED_TRACE(c.Name);
        SetRights(c.OthersEvent ? urAddEntries : urAddEntries | urAdminister | urModifyOthers);
        const int told = static_cast<int>(Messages_.Shown().size());
        const std::string id = AddEntry(c.OthersEvent ? Bob : kMe);
        TMonthView& month = Month();
        month.ShowDate(kThursday);
        ASSERT_EQ(month.FirstDay().addDays(10), QDate(2025, 3, 6));
        ASSERT_EQ(month.Entries(10).EntryCount(), 1);
        {
            std::unique_ptr<TRecordLock> lock;
            if (c.LockedElsewhere)
                lock = std::make_unique<TRecordLock>(Other->DayEntryFile, id);
            DragOn(&month, &month, month.EntryRect(10, 0).center(), month.DayRect(c.Cell).center(), c.Escape);
        }
        EXPECT_EQ(GhostDuring, !c.OthersEvent);
        EXPECT_FALSE(GhostAfter);
        EXPECT_FALSE(month.Dragging());
        if (!c.OthersEvent) {
            EXPECT_EQ(TipDuring, Tip(QDateTime(month.FirstDay().addDays(c.Cell), kNine)));
        }
        TDayEntryRec entry{};
        ASSERT_TRUE(FindRecord(Other->DayEntryFile, entry, TOrbekoDB::DayEntryIdKey, id));
        EXPECT_EQ(DateTimeOf(FieldText(entry.EntryStamp)), QDateTime(c.Date, kNine));
        EXPECT_EQ(DateTimeOf(Other->Details.Event(id, entry).EndStamp), QDateTime(c.Date, QTime(10, 0)));
        EXPECT_EQ(AlarmAt(id), QDateTime(c.Date, QTime(8, 45)));
        // The month shows it where it is now.
        EXPECT_EQ(month.Entries(static_cast<int>(month.FirstDay().daysTo(c.Date))).EntryCount(), 1);
        const QStringList texts = MessageTexts().mid(told - 1);
        if (c.Message) {
            EXPECT_EQ(texts, QStringList{QString::fromLatin1(c.Message)});
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
        }
        TEventCommands(*Other).DeleteEvent(id);
    }
}

TEST_F(EventDragTest, ADroppedOccurrenceMovesWhatTheAnswerChooses)
{
    // The occurrence of 13 March dragged an hour later in its day.
    const QDate sixth(2025, 3, 6), thirteenth(2025, 3, 13), twentieth(2025, 3, 20);
    const QTime ten(10, 0);
    enum TUndo { NotTried, Restores, Refused };
    const struct
    {
        const char* Name;
        TMessageAnswer Answer;
        QTime Sixth, Thirteenth, Twentieth;
        TUndo Undo;
    } cases[] = {
        {"this occurrence only", TMessageAnswer::ThisOccurrence, kNine, ten, kNine, Restores},
        {"this and the following", TMessageAnswer::Following, kNine, ten, ten, Refused},
        {"every occurrence", TMessageAnswer::AllOccurrences, ten, ten, ten, Refused},
        {"cancelled", TMessageAnswer::Cancel, kNine, kNine, kNine, NotTried},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AddSeries();
        const int told = static_cast<int>(Messages_.Shown().size());
        Day().ShowDate(QDateTime(thirteenth, kNine));
        Messages_.Answer(c.Answer);
        Drag(false, 48, false);
        const QStringList texts = MessageTexts().mid(told - 1);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QString::fromLatin1(kMoveOccurrenceText).arg(QStringLiteral("Staff meeting")));
        EXPECT_EQ(Messages_.Shown().back().Buttons, TMessageButtons::OccurrenceChoice);
        EXPECT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(MeetingOn(sixth), c.Sixth);
        EXPECT_EQ(MeetingOn(thirteenth), c.Thirteenth);
        EXPECT_EQ(MeetingOn(twentieth), c.Twentieth);
        TSeriesStore store(*Other, IdValue(StampOf(kThursday)));
        if (c.Undo != NotTried) {
            Action("actEventUndoMove").trigger();
            EXPECT_EQ(MeetingOn(thirteenth), c.Undo == Restores ? kNine : ten);
            if (c.Undo == Refused) {
                EXPECT_EQ(Messages_.Shown().back().Text, QString::fromLatin1(kUndoSeriesText));
            }
            // Taken back, the occurrence is the series' again.
            bool changedOnItsOwn = false;
            for (const std::string& series : store.Ids())
                for (const TOccurrence& occurrence : store.Occurrences(series))
                    changedOnItsOwn = changedOnItsOwn || occurrence.Changed;
            EXPECT_EQ(changedOnItsOwn, false);
        }
        for (const std::string& series : store.Ids())
            store.DeleteAll(series);
    }
}

TEST_F(EventDragTest, AnOccurrenceDroppedOnAnotherDayTakesTheDaysItsRuleNamesAlong)
{
    // The occurrence of 13 March dropped on Friday 14 in the month view.
    const struct
    {
        const char* Name;
        TMessageAnswer Answer;
        std::vector<QDate> Days;  // the meetings of 6 to 21 March
    } cases[] = {
        {"this occurrence only", TMessageAnswer::ThisOccurrence, {{2025, 3, 6}, {2025, 3, 14}, {2025, 3, 20}}},
        {"every occurrence", TMessageAnswer::AllOccurrences, {{2025, 3, 7}, {2025, 3, 14}, {2025, 3, 21}}},
    };
    Window().actToolsViewMonthExecute();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AddSeries();
        TMonthView& month = Month();
        month.ShowDate(kThursday);
        Messages_.Answer(c.Answer);
        DragOn(&month, &month, month.EntryRect(17, 0).center(), month.DayRect(18).center(), false);
        std::vector<QDate> days;
        for (QDate day(2025, 3, 6); day <= QDate(2025, 3, 21); day = day.addDays(1))
            if (const std::optional<QTime> at = MeetingOn(day)) {
                days.push_back(day);
                EXPECT_EQ(*at, kNine);
            }
        EXPECT_EQ(days, c.Days);
        TSeriesStore store(*Other, IdValue(StampOf(kThursday)));
        for (const std::string& series : store.Ids())
            store.DeleteAll(series);
    }
}

TEST_F(EventDragTest, AMovedEventIsMailedToItsOtherAssignees)
{
    Other->Details.SetUserEmail(Bob, QStringLiteral("bob@example.org"));
    Other->Details.SetUserEmail(kMe, QStringLiteral("me@example.org"));
    const struct
    {
        const char* Name;
        bool WithBob;
        QStringList To;
    } cases[] = {{"only the user himself", false, {}}, {"Bob as well", true, {QStringLiteral("bob@example.org")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t sent = Mail_.Sent().size();
        const std::string id = AddEntry(kMe, c.WithBob ? Bob : std::string());
        Drag(false, 48, false);
        ASSERT_EQ(StartOf(id), QTime(10, 0));
        QStringList to;
        for (std::size_t i = sent; i < Mail_.Sent().size(); ++i) {
            EXPECT_EQ(Mail_.Sent()[i].Subject, QStringLiteral("Updated Orbeko Event"));
            EXPECT_TRUE(Mail_.Sent()[i].Body.contains(QStringLiteral("Budget meeting")));
            for (const TMailRecipient& recipient : Mail_.Sent()[i].To)
                to.append(recipient.Address);
        }
        EXPECT_EQ(to, c.To);
        TEventCommands(*Other).DeleteEvent(id);
    }
}

}  // namespace
