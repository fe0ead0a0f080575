#pragma once

#include <array>
#include <cstddef>
#include <iterator>

// The chart's four axes. The series is drawn against Left (values) and Bottom (X); Right and Top
// carry no points but take part in every percentage zoom, so their ranges move with the others.
enum class Axis { Left, Right, Top, Bottom };

inline constexpr Axis AllAxes[] = {Axis::Left, Axis::Right, Axis::Top, Axis::Bottom};

// A closed value range; min <= max is not required of a caller, the chart keeps it so.
struct AxisRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// One value for each axis, looked up by the axis itself.
template<typename T>
class PerAxis {
public:
    T& operator[](Axis axis) { return m_values[static_cast<std::size_t>(axis)]; }
    const T& operator[](Axis axis) const { return m_values[static_cast<std::size_t>(axis)]; }
    friend bool operator==(const PerAxis&, const PerAxis&) = default;

private:
    std::array<T, std::size(AllAxes)> m_values{};
};
