#pragma once

#include <stdexcept>

// Every failure of the chart: the text is what the user is shown.
class ChartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
