#pragma once

#include "chart/ChartInput.h"
#include "chart/CursorSteps.h"
#include "logic/Periods.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class QKeyEvent;
class ReadoutTracker;

// The key of the keyboard cursor that `event` presses, if any: Left and Right, with Ctrl a tenth of
// the view; Page Up and Page Down; Home and End; and the keys right of P, "[" and "]" on a Latin
// layout, by where they lie (the layouts' scan codes 34 and 35, where «х» and «ъ» lie on the
// Russian one), else by their Latin or Russian key. Shift may come with any of them; Alt and Meta
// with none.
std::optional<CursorMove> cursorMoveOfKey(const QKeyEvent& event);

// The keyboard cursor: Enter (or the menu's «Курсор с клавиатуры») puts the readout on the point
// nearest the middle of the view and keeps it there; the keys of cursorMoveOfKey() then walk the
// points, with Shift selecting from where the walk began, and the view scrolls, never zooming, to
// keep the cursor on the plot, a burst of keys one step back. Up and Down do nothing meanwhile.
// Escape drops the cursor once no selection is left to drop; a click drops it, and so does a
// change that takes its point away (clearing, reading the file again, another view). A move of the
// pointer takes the readout back to it; the next key brings it back to the cursor.
class ChartCursor : public ChartInput {
public:
    ChartCursor(LineChartWidget& canvas, ReadoutTracker& readout);

    // The point the cursor stands on, in the series the plot shows, while it is shown.
    std::optional<std::size_t> point() const;
    void show();
    // Takes the cursor to the point `move` names; with `extend` the selection runs from the point
    // where Shift began to the new one. `timestampMs` is the key's, for the history's burst rule.
    void step(CursorMove move, bool extend, std::int64_t timestampMs = 0);
    void hide();
    // After a change of the points or the view: the cursor goes where its point went.
    void check();

protected:
    bool handle(QEvent& event) override;

private:
    void moveTo(std::size_t point, bool extend, std::int64_t timestampMs);
    bool key(const QKeyEvent& event);

    ReadoutTracker& m_readout;
    std::optional<std::size_t> m_point;
    // Where the selection made with Shift began, while it lasts.
    std::optional<std::size_t> m_anchor;
    // What the point's index belongs to: the points before a clear or the bars of another view are
    // other points.
    std::uint64_t m_clears = 0;
    std::optional<PeriodKind> m_view;
};
