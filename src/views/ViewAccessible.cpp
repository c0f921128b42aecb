#include "views/ViewAccessible.h"

#include "views/DayViewHeader.h"
#include "views/MonthView.h"
#include "views/MonthViewAccessible.h"
#include "views/WeekView.h"

#include <QAccessibleWidget>
#include <QLocale>

namespace {

// Named after the week it shows, asked when read so it never goes stale.
class TWeekViewAccessible : public QAccessibleWidget
{
public:
    explicit TWeekViewAccessible(TWeekView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        const auto [monday, sunday] = static_cast<const TWeekView*>(widget())->DefaultRange();
        const QLocale locale;
        const QString format = QStringLiteral("dddd d MMMM yyyy");
        return QStringLiteral("Week from %1 to %2").arg(locale.toString(monday, format), locale.toString(sunday, format));
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TMonthView")) {
        if (auto* view = qobject_cast<TMonthView*>(object))
            return new TMonthViewAccessible(view);
    } else if (className == QLatin1String("TWeekView")) {
        if (auto* view = qobject_cast<TWeekView*>(object))
            return new TWeekViewAccessible(view);
    } else if (className == QLatin1String("TDayViewHeader")) {
        // The header's accessible name is its date (SetDateText).
        if (auto* header = qobject_cast<TDayViewHeader*>(object))
            return new QAccessibleWidget(header, QAccessible::StaticText);
    }
    return nullptr;
}

}  // namespace

void TViewAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
