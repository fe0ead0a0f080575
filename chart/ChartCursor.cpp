/*
 * Turns keys and clicks into moves of the keyboard cursor over the series the plot shows.
 * cursorMoveOfKey() maps a key to a CursorMove. ChartCursor keeps the point's index together with
 * the clear count and view it was taken in, so point() stops returning it once either changes.
 * show() and step() choose a point, and moveTo() then extends or drops the selection, pins the
 * readout, scrolls inside a view step and announces the move. handle() claims shortcut keys only
 * while a cursor is shown.
 */
#include "chart/ChartCursor.h"

#include "chart/ChartAccessible.h"
#include "chart/ChartError.h"
#include "chart/LineChartWidget.h"
#include "chart/RangeStatistics.h"
#include "chart/ReadoutTracker.h"

#include <QKeyEvent>

namespace {

// The X11 and Wayland scan codes (the kernel's key codes plus 8) of the two keys right of P.
constexpr quint32 LeftOfPairScanCode = 34;
constexpr quint32 RightOfPairScanCode = 35;

}

std::optional<CursorMove> cursorMoveOfKey(const QKeyEvent& event)
{
    // Shift and keypad are masked off so they never block a move; key() reads Shift again as the
    // selection flag. Any modifier set other than Ctrl alone gives no move.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool control = modifiers == Qt::ControlModifier;
    if (modifiers != Qt::NoModifier && !control)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Left:
        return control ? CursorMove::TenthBack : CursorMove::Back;
    case Qt::Key_Right:
        return control ? CursorMove::TenthForward : CursorMove::Forward;
    default:
        break;
    }
    // Ctrl combines only with Left and Right: Ctrl+Home and the like give no move.
    if (control)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_PageUp:
        return CursorMove::EarlierMonth;
    case Qt::Key_PageDown:
        return CursorMove::LaterMonth;
    case Qt::Key_Home:
        return CursorMove::First;
    case Qt::Key_End:
        return CursorMove::Last;
    default:
        break;
    }
    // Where the platform gives the key's place, the place decides, whatever the layout types there.
    if (event.nativeScanCode() != 0) {
        if (event.nativeScanCode() == LeftOfPairScanCode)
            return CursorMove::Lowest;
        if (event.nativeScanCode() == RightOfPairScanCode)
            return CursorMove::Highest;
        // With a scan code given, no other key falls back to its character, so "[" typed from a
        // key at another place is no move.
        return std::nullopt;
    }
    switch (event.key()) {
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return CursorMove::Lowest;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return CursorMove::Highest;
    default:
        break;
    }
    // Only reached where the platform gives no scan code; lowercasing lets Shift or Caps Lock
    // still match the Russian letters.
    const QString text = event.text().toLower();
    if (text == QStringLiteral("х"))
        return CursorMove::Lowest;
    if (text == QStringLiteral("ъ"))
        return CursorMove::Highest;
    return std::nullopt;
}

ChartCursor::ChartCursor(LineChartWidget& canvas, ReadoutTracker& readout)
    : ChartInput(canvas)
    , m_readout(readout)
{
}

std::optional<std::size_t> ChartCursor::point() const
{
    // The stored index is stale after a clear, a change of view, or when the shown series shrank
    // below it; m_point is kept here and only check() or hide() resets it.
    if (!m_point || canvas().series().clearCount() != m_clears || canvas().view() != m_view
        || *m_point >= canvas().shownSeries().count())
        return std::nullopt;
    return m_point;
}

void ChartCursor::show()
{
    const LineSeries& series = canvas().shownSeries();
    // Showing again while shown, on an empty series or during a drag does nothing.
    if (point() || series.empty() || canvas().isDragging())
        return;
    const AxisRange x = canvas().axisRange(Axis::Bottom);
    // Recorded so that point() can later tell the index now belongs to other points.
    m_clears = canvas().series().clearCount();
    m_view = canvas().view();
    m_anchor.reset();
    // With the bottom axis at 10 to 30, the cursor starts on the point nearest X 20.
    m_point = pointNearest(series, x.min + (x.max - x.min) / 2);
    canvas().startNewViewStep();
    moveTo(*m_point, false, 0);
}

void ChartCursor::step(CursorMove move, bool extend, std::int64_t timestampMs)
{
    const std::optional<std::size_t> from = point();
    if (!from)
        return;
    const LineSeries& series = canvas().shownSeries();
    const AxisRange x = canvas().axisRange(Axis::Bottom);
    CursorView view;
    view.pointsArePeriods = canvas().view().has_value();
    // With no point in view, firstInView and lastInView keep CursorView's defaults for
    // cursorTarget.
    if (const auto inView = pointsWithin(series, x.min, x.max)) {
        view.firstInView = inView->first;
        view.lastInView = inView->second;
    }
    moveTo(cursorTarget(series, *from, move, view), extend, timestampMs);
}

void ChartCursor::moveTo(std::size_t point, bool extend, std::int64_t timestampMs)
{
    const LineSeries& series = canvas().shownSeries();
    if (extend) {
        // A selection dropped since (Escape, a click) starts again from where the cursor stands.
        if (!m_anchor || !canvas().selection())
            m_anchor = m_point;
        canvas().selectRange(series.x(*m_anchor), series.x(point));
    } else {
        m_anchor.reset();
    }
    m_point = point;
    m_readout.pin(point);
    canvas().beginViewStep(ViewSteps::Input::CursorKeys, timestampMs);
    // The catch lets endViewStep() and the announcement run even when the scroll fails, so the
    // view step never stays open.
    try {
        canvas().scrollToShow(series.x(point), series.y(point));
    } catch (const ChartError&) {
        // A scroll beyond the double range is not taken: the cursor stands off the plot.
    }
    canvas().endViewStep();
    announceCursorMoved(canvas());
}

void ChartCursor::hide()
{
    if (!m_point)
        return;
    m_point.reset();
    m_anchor.reset();
    m_readout.unpin();
    announceCursorMoved(canvas());
}

void ChartCursor::check()
{
    // hide() resets m_point, unpins the readout and announces that the cursor went.
    if (m_point && !point())
        hide();
}

bool ChartCursor::handle(QEvent& event)
{
    switch (event.type()) {
    case QEvent::ShortcutOverride: {
        // Home is «Исходный масштаб» while no cursor is shown, and the first point while one is.
        auto& key = static_cast<QKeyEvent&>(event);
        // Accepting the override keeps a window shortcut on the same key from taking it, so the
        // KeyPress reaches key().
        if (point() && !canvas().isDragging() && cursorMoveOfKey(key)) {
            key.accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent&>(event));
    case QEvent::MouseButtonPress:
        // Returns false so the press still reaches the chart's other handling.
        hide();
        return false;
    default:
        return false;
    }
}

bool ChartCursor::key(const QKeyEvent& event)
{
    if (!point() || canvas().isDragging())
        return false;
    if (const std::optional<CursorMove> move = cursorMoveOfKey(event)) {
        step(*move, event.modifiers() & Qt::ShiftModifier, std::int64_t(event.timestamp()));
        return true;
    }
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The arrows walk the points now, and pan again once the cursor goes.
        return isPlainKey(event);
    case Qt::Key_Escape:
        if (!isPlainKey(event))
            return false;
        hide();
        return true;
    default:
        return false;
    }
}
