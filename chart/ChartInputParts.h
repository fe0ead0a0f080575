#pragma once

#include "chart/ChartCursor.h"
#include "chart/ChartMagnifier.h"
#include "chart/ChartPanner.h"
#include "chart/ChartSelector.h"
#include "chart/ChartZoomer.h"
#include "chart/ReadoutTracker.h"

// The parts that turn a chart's input into its commands, made together and replaced together: a
// fresh set holds no drag, selection or readout. Each filters the canvas's events; the last
// installed is asked first, so the readout sees every move and press before a part takes it, and
// the keyboard cursor takes its keys before the panner and the zoomer but after the selection's
// Escape.
struct ChartInputParts {
    explicit ChartInputParts(LineChartWidget& canvas)
        : magnifier(canvas)
        , panner(canvas)
        , zoomer(canvas)
        , cursor(canvas, readout)
        , selector(canvas)
        , readout(canvas)
    {
    }

    ChartMagnifier magnifier;
    ChartPanner panner;
    ChartZoomer zoomer;
    ChartCursor cursor;
    ChartSelector selector;
    ReadoutTracker readout;
};
