#pragma once

#include <stdexcept>

// Every failure of the statistics logic: the text is what the user is shown.
class StatisticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
