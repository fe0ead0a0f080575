#pragma once

#include "chart/ChartInput.h"
#include "chart/RangeStatistics.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
struct PeriodBars;

// Shift and a left drag on the plot select the days between press and release, shaded, with a box
// of their statistics in a corner; with «Итоги видимой части» the box tells of the points in view
// while nothing is selected. Escape or a click ends the selection.
class ChartSelector : public ChartInput {
public:
    using ChartInput::ChartInput;

    std::optional<std::pair<double, double>> selection() const { return m_selection; }
    void select(double fromX, double toX);
    // Ends the selection, without a repaint where `repaint` is false.
    void clear(bool repaint = true);
    // The box's lines, one each; empty while there is no box.
    QStringList statisticsText() const;
    // The box's lines for every point (every bar in a period view), kept until the points change.
    QStringList wholeStatisticsText() const;
    void drawSelection(QPainter& painter, const ChartLayout& layout) const;
    void drawStatisticsBox(QPainter& painter, const ChartLayout& layout) const;

protected:
    bool handle(QEvent& event) override;

private:
    // The statistics the box shows now, if any, worked out again only when their points change.
    std::optional<RangeStatistics> shownStatistics() const;
    struct StatisticsCache;
    std::optional<RangeStatistics> statisticsOf(std::optional<std::pair<std::size_t, std::size_t>> points,
                                                std::optional<StatisticsCache>& cache) const;

    bool m_dragging = false;
    int m_pressX = 0;
    double m_startX = 0;
    std::optional<std::pair<double, double>> m_selection;
    struct StatisticsCache {
        std::size_t first = 0;
        std::size_t last = 0;
        std::uint64_t clears = 0;
        std::optional<double> goal;
        RangeStatistics statistics;
        // The bars the statistics are of, in a period view.
        std::shared_ptr<const PeriodBars> bars;
    };
    mutable std::optional<StatisticsCache> m_statisticsCache;
    mutable std::optional<StatisticsCache> m_wholeCache;
};
