#include "chart/ChartAccessible.h"

#include "chart/LineChartWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A number of the summary: up to 15 significant digits, the chart's decimal separator.
QString accessibleNumber(double value, NumberSeparators separators)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', separators.decimal);
    return text;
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
