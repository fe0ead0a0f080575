#include "chart/ChartAccessible.h"

#include "chart/LineChartWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A number of the summary: up to 15 significant digits, the chart's decimal separator.
QString accessibleNumber(double value, NumberSeparators separators)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', separators.decimal);
    return text;
}

// A period view told as its bars: the view, how many bars and which periods they run over, the lines
// that belong to no period, then the bars in view and the left axis's range. The bottom axis's
// values are the bars' indexes, which mean nothing to a listener.
QString periodViewSummary(const PeriodBars& bars, PeriodKind kind, AxisRange x, AxisRange y, NumberSeparators separators)
{
    const LineSeries& series = bars.series;
    QString text = viewName(kind) + QStringLiteral(": ") + countWithNoun(series.count(), u"столбец", u"столбца", u"столбцов");
    const auto stretch = [&](std::size_t first, std::size_t last) {
        return first == last ? series.label(first) : series.label(first) + QStringLiteral(" — ") + series.label(last);
    };
    if (!series.empty())
        text += QStringLiteral(" (%1)").arg(stretch(0, series.count() - 1));
    if (bars.totals.linesWithoutDay > 0)
        text += QStringLiteral("; без даты: ") + countWithNoun(bars.totals.linesWithoutDay, u"строка", u"строки", u"строк");
    // A bar stands about its index: those whose index is in view are told.
    const double count = static_cast<double>(series.count());
    const double first = std::max(0.0, std::ceil(x.min));
    const double last = std::min(count - 1, std::floor(x.max));
    if (first <= last)
        text += QStringLiteral(". Видны: %1").arg(stretch(static_cast<std::size_t>(first), static_cast<std::size_t>(last)));
    else
        text += QStringLiteral(". Столбцов не видно");
    return text + QStringLiteral(", по вертикали от %1 до %2.").arg(accessibleNumber(y.min, separators), accessibleNumber(y.max, separators));
}

class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(LineChartWidget* chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* chart = static_cast<const LineChartWidget*>(widget());
        if (t == QAccessible::Name && chart->accessibleName().isEmpty())
            return chart->titleText();
        if (t == QAccessible::Description && chart->accessibleDescription().isEmpty())
            return chart->accessibleSummary();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LineChartWidget") && object != nullptr && object->isWidgetType())
        return new ChartAccessible(static_cast<LineChartWidget*>(object));
    return nullptr;
}

}

void installChartAccessible()
{
    static const bool installed = (QAccessible::installFactory(chartAccessibleFactory), true);
    Q_UNUSED(installed);
}

QString chartSummary(const LineChartWidget& chart)
{
    const AxisRange x = chart.axisRange(Axis::Bottom);
    const AxisRange y = chart.axisRange(Axis::Left);
    const NumberSeparators separators = chart.numberSeparators();
    if (const std::shared_ptr<const PeriodBars> bars = chart.periodBars())
        return periodViewSummary(*bars, chart.view().value_or(PeriodKind::Month), x, y, separators);
    return QStringLiteral("Точек: %1. По горизонтали от %2 до %3, по вертикали от %4 до %5.")
        .arg(chart.series().count())
        .arg(accessibleNumber(x.min, separators), accessibleNumber(x.max, separators),
             accessibleNumber(y.min, separators), accessibleNumber(y.max, separators));
}

void announceChartDescriptionChanged(QObject* chart)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(chart, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}
