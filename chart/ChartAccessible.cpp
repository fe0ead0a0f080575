#include "chart/ChartAccessible.h"

#include "chart/LineChartWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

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
// that belong to no period, the statistics box's lines for all of them, then the bars in view and
// the left axis's range. The bottom axis's
// values are the bars' indexes, which mean nothing to a listener.
QString periodViewSummary(const PeriodBars& bars, PeriodKind kind, AxisRange x, AxisRange y, NumberSeparators separators,
                          const QStringList& statistics)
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
    if (!statistics.isEmpty())
        text += QStringLiteral(". ") + statistics.join(QStringLiteral("; "));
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

std::function<void(QAccessibleEvent&)>& listener()
{
    static std::function<void(QAccessibleEvent&)> listening;
    return listening;
}

bool isHeard()
{
    return listener() || QAccessible::isActive();
}

void send(QAccessibleEvent& event)
{
    if (listener())
        listener()(event);
    else
        QAccessible::updateAccessibility(&event);
}

// The keys a listener is told of with the summary, in the view by days and in a period view.
const QString PointKeys = QStringLiteral("Enter — курсор, стрелки — по точкам, Page Up и Page Down — по месяцам, "
                                         "Home и End — к первой и последней, [ и ] — к наименьшей и наибольшей видимой, "
                                         "Shift — выделение, Escape — выход.");
const QString BarKeys = QStringLiteral("Enter — курсор, стрелки — по столбцам, Home и End — к первому и последнему, "
                                       "[ и ] — к наименьшему и наибольшему видимому, Shift — выделение, Escape — выход.");

// The keyboard cursor as assistive technology sees it: a child of the chart with no object of its
// own, named by the readout's text, there only while the cursor is shown.
class CursorAccessible : public QAccessibleInterface {
public:
    explicit CursorAccessible(LineChartWidget* chart)
        : m_chart(chart)
    {
    }

    bool isValid() const override { return !m_chart.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_chart ? m_chart->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_chart ? QAccessible::queryAccessibleInterface(m_chart) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Graphic; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_chart || !m_chart->cursorPoint())
            return {};
        if (t == QAccessible::Name)
            return m_chart->cursorText();
        if (t == QAccessible::Description && m_chart->selection())
            return m_chart->statisticsText().join(u'\n');
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        // The readout's guide through the point, the height of the plot.
        if (!m_chart || !m_chart->cursorPoint())
            return {};
        const ChartLayout& layout = m_chart->currentLayout();
        const double x = layout.bottomMap.toPixel(m_chart->shownSeries().x(*m_chart->cursorPoint()));
        const QRect plot = layout.plot;
        const int column = int(pixelWithin(x, plot.left(), plot.right()));
        return QRect(m_chart->mapToGlobal(QPoint(column - 4, plot.top())), QSize(9, plot.height()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.focused = m_chart && m_chart->hasFocus() && m_chart->cursorPoint();
        state.invisible = !m_chart || !m_chart->cursorPoint();
        return state;
    }

private:
    QPointer<LineChartWidget> m_chart;
};

class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(LineChartWidget* chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }
    ~ChartAccessible() override
    {
        if (m_cursorId != 0)
            QAccessible::deleteAccessibleInterface(m_cursorId);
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

    // The cursor comes after the chart's widgets, while it is shown.
    int childCount() const override { return QAccessibleWidget::childCount() + (cursorShown() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        if (cursorShown() && index == QAccessibleWidget::childCount())
            return cursor();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (m_cursorId != 0 && child == QAccessible::accessibleInterface(m_cursorId))
            return cursorShown() ? QAccessibleWidget::childCount() : -1;
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* focusChild() const override
    {
        if (cursorShown() && widget()->hasFocus())
            return cursor();
        return QAccessibleWidget::focusChild();
    }
    int cursorIndex() const { return QAccessibleWidget::childCount(); }
    QAccessibleInterface* cursor() const
    {
        if (m_cursorId == 0)
            m_cursorId = QAccessible::registerAccessibleInterface(new CursorAccessible(chart()));
        return QAccessible::accessibleInterface(m_cursorId);
    }

private:
    LineChartWidget* chart() const { return static_cast<LineChartWidget*>(widget()); }
    bool cursorShown() const { return chart()->cursorPoint().has_value(); }

    mutable QAccessible::Id m_cursorId = 0;
};

QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LineChartWidget") && object != nullptr && object->isWidgetType())
        return new ChartAccessible(static_cast<LineChartWidget*>(object));
    return nullptr;
}

}

void listenToChartAccessibility(std::function<void(QAccessibleEvent&)> listening)
{
    listener() = std::move(listening);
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
    if (chart.shownSeries().empty())
        return QStringLiteral("График пуст: точек нет.");
    if (const std::shared_ptr<const PeriodBars> bars = chart.periodBars())
        return periodViewSummary(*bars, chart.view().value_or(PeriodKind::Month), x, y, separators, chart.wholeStatisticsText())
               + u' ' + BarKeys;
    QString text = QStringLiteral("Точек: %1. ").arg(chart.series().count());
    // The statistics box's words for every point: the days, the count, the total, the average, the
    // lowest and the highest with their days.
    const QStringList statistics = chart.wholeStatisticsText();
    if (!statistics.isEmpty())
        text += statistics.join(QStringLiteral("; ")) + QStringLiteral(". ");
    return text
           + QStringLiteral("По горизонтали от %1 до %2, по вертикали от %3 до %4. ")
                 .arg(accessibleNumber(x.min, separators), accessibleNumber(x.max, separators),
                      accessibleNumber(y.min, separators), accessibleNumber(y.max, separators))
           + PointKeys;
}

void announceCursorMoved(LineChartWidget& chart)
{
    if (!isHeard())
        return;
    auto* accessible = dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(&chart));
    if (accessible == nullptr)
        return;
    if (!chart.cursorPoint() || !chart.hasFocus()) {
        // The focus goes back to the chart itself.
        if (chart.hasFocus()) {
            QAccessibleEvent focus(&chart, QAccessible::Focus);
            send(focus);
        }
        return;
    }
    // The focus event makes the cursor the object a screen reader follows; the name's change makes
    // it speak the new point even where the focus was there already.
    QAccessibleEvent focus(&chart, QAccessible::Focus);
    focus.setChild(accessible->cursorIndex());
    send(focus);
    QAccessibleEvent name(accessible->cursor(), QAccessible::NameChanged);
    send(name);
    if (chart.selection()) {
        QAccessibleEvent description(accessible->cursor(), QAccessible::DescriptionChanged);
        send(description);
    }
}

void announceChartDescriptionChanged(QObject* chart)
{
    if (!isHeard())
        return;
    QAccessibleEvent changed(chart, QAccessible::DescriptionChanged);
    send(changed);
}
