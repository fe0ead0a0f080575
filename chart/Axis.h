#pragma once

#include <stdexcept>

// The chart's four axes. The series is drawn against Left (values) and Bottom (X); Right and Top
// carry no points but take part in every zoom, as the chart always had them.
enum class Axis { Left, Right, Top, Bottom };

inline constexpr Axis AllAxes[] = {Axis::Left, Axis::Right, Axis::Top, Axis::Bottom};

// A closed value range; min <= max is not required of a caller, the chart keeps it so.
struct AxisRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// Every failure of the chart: the text is what the user is shown.
class ChartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
