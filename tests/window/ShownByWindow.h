#pragma once

#include "chart/LineSeries.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

// What a window shows from `firstPoint` on: every point's Y and label, and the three texts.
struct Shown {
    std::vector<std::pair<double, QString>> points;
    QStringList texts;
    bool operator==(const Shown&) const = default;
};

inline Shown ShownBy(const TForm1& form, std::size_t firstPoint = 0)
{
    Shown shown;
    for (std::size_t i = firstPoint; i < form.Series1->count(); ++i)
        shown.points.emplace_back(form.Series1->y(i), form.Series1->label(i));
    shown.texts = {form.Label1->text(), form.Label2->text(), form.Label3->text()};
    return shown;
}

// Shows the window with its chart at `chartSize`: the first activation maximises the window, and
// restored it keeps the size given.
inline void ShowChartAtSize(TForm1& form, QSize chartSize)
{
    form.show();
    QApplication::processEvents();
    form.showNormal();
    form.resize(chartSize + QSize(0, form.Panel1->height()));
    QApplication::processEvents();
}
