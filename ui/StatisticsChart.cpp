#include "ui/StatisticsChart.h"

#include "chart/LineSeries.h"
#include "ui/DisplayText.h"

QString ChartTitleText()
{
    return QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook team");
}

void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer)
{
    FromWindows1251(figureText, labelBuffer);
    series.append(static_cast<double>(series.count()), figure, labelBuffer);
}
