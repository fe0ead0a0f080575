/*
 * Serves the table of period totals to a Qt view. setTotals takes shared PeriodTotals and does one
 * of two things: it resets the model, or, where the new totals begin with the periods already
 * shown, it inserts the added rows and sorts again. The view's rows map to periods through
 * m_order, a permutation of period indices. sortRows rebuilds that permutation from the chosen
 * column, and sort moves persistent indexes so selections stay on their periods. Cell texts are
 * built the same way for data() and rowTexts(): numbers come from FieldsOf, and days are written
 * in the locale.
 */
#include "window/PeriodTableModel.h"

#include "batch/ChartTexts.h"
#include "chart/DayText.h"
#include "chart/PeriodBars.h"
#include "logic/PeriodTable.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Number columns are right aligned. The period column and both day columns are texts and are left
// aligned.
bool IsNumberColumn(int column)
{
    return column != PeriodTableModel::PeriodColumn && column != PeriodTableModel::LowestDayColumn
           && column != PeriodTableModel::HighestDayColumn;
}

}  // namespace

PeriodTableModel::PeriodTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PeriodTableModel::setTotals(std::shared_ptr<const PeriodTotals> totals, char decimalSeparator, const QLocale& locale)
{
    const std::size_t before = m_order.size();
    const std::size_t after = totals ? totals->periods.size() : 0;
    // The rows shown stay the same periods where the new totals begin with the periods shown, of
    // the same kind: new days only changed their figures or added periods after them.
    bool rowsKept = m_totals && totals && totals->kind == m_totals->kind && after >= before && decimalSeparator == m_decimalSeparator
                    && locale == m_locale;
    // Each shown row's period must equal the new period at the same index. For example, shown Jan,
    // Feb and new Jan, Feb, Mar keeps two rows and inserts one.
    for (std::size_t i = 0; rowsKept && i < before; ++i)
        rowsKept = totals->periods[i].period == m_totals->periods[i].period;
    // A reset also rebuilds m_order by the current sort column, because a new separator or locale
    // changes every text.
    if (!rowsKept) {
        beginResetModel();
        m_totals = std::move(totals);
        m_decimalSeparator = decimalSeparator;
        m_locale = locale;
        sortRows();
        endResetModel();
        return;
    }
    // New periods go to the end of m_order as rows before through after-1, and the sort below
    // moves them into place. With before 2 and after 3, only row 2 is inserted.
    if (after > before) {
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(after - 1));
        m_totals = std::move(totals);
        for (std::size_t i = before; i < after; ++i)
            m_order.push_back(static_cast<std::uint32_t>(i));
        endInsertRows();
    } else {
        // Same count and same periods: only figures may differ, so no rows are inserted.
        m_totals = std::move(totals);
    }
    // Any figure may have changed, and with it the sort.
    sort(m_sortColumn, m_sortOrder);
    // Every cell is announced, since any figure may have changed. It is skipped with no rows,
    // where index(-1, …) would be invalid.
    if (after > 0)
        emit dataChanged(index(0, 0), index(static_cast<int>(after - 1), ColumnCount - 1));
}

int PeriodTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int PeriodTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PeriodTableModel::cellText(const PeriodFields& fields, std::size_t period, int column) const
{
    const PeriodTotal& total = m_totals->periods[period];
    const auto number = [](const std::string& text) { return QString::fromStdString(text); };
    switch (column) {
    case PeriodColumn: {
        QString label = periodLabel(total.period, m_locale);
        // The readout's adjective, in the period's gender: «(неполный)», «(неполная)» for a week.
        if (const QString partial = PartialPeriodText(*m_totals, period); !partial.isEmpty())
            label += QStringLiteral(" (%1)").arg(partial.section(u' ', 0, 0));
        return label;
    }
    case DaysColumn:
        return number(fields.days);
    case TotalColumn:
        return number(fields.total);
    case AverageColumn:
        return number(fields.average);
    case LowestColumn:
        return number(fields.lowest);
    case LowestDayColumn:
        // The day cell is empty where the period has no lowest value or its day is NoDay; the
        // highest column below follows the same rule.
        return total.lowest && total.lowestDay != NoDay ? ShortDayText(total.lowestDay, m_locale) : QString();
    case HighestColumn:
        return number(fields.highest);
    case HighestDayColumn:
        return total.highest && total.highestDay != NoDay ? ShortDayText(total.highestDay, m_locale) : QString();
    case ChangeColumn:
        // As the readout writes it: a sign always, «+12,4 %».
        if (fields.change.empty())
            return {};
        // A negative change already carries its minus sign; any other gets a plus. For example,
        // "12,4" becomes "+12,4 %" and "-3" becomes "-3 %".
        return (fields.change.front() == '-' ? QString() : QStringLiteral("+")) + number(fields.change) + QStringLiteral(" %");
    default:
        return {};
    }
}

QStringList PeriodTableModel::rowTexts(int row) const
{
    const std::size_t period = periodIndexOf(row);
    // FieldsOf is computed once for the whole row here, whereas data() computes it again for each
    // cell.
    const PeriodFields fields = FieldsOf(*m_totals, period, m_decimalSeparator);
    QStringList texts;
    for (int column = 0; column < ColumnCount; ++column)
        texts << cellText(fields, period, column);
    return texts;
}

QVariant PeriodTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past m_order and columns past ColumnCount give an empty variant.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const std::size_t period = periodIndexOf(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(FieldsOf(*m_totals, period, m_decimalSeparator), period, index.column());
    case Qt::ToolTipRole:
        if (index.column() == PeriodColumn) {
            const QString partial = PartialPeriodText(*m_totals, period);
            if (!partial.isEmpty())
                return partial;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (IsNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant PeriodTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Header names in column order, indexed by section, so they must stay in step with the column
    // constants.
    static const char16_t* const names[ColumnCount] = {
        u"Период", u"Дней", u"Сумма, $", u"В среднем, $", u"Наименьший, $", u"День наименьшего",
        u"Наибольший, $", u"День наибольшего", u"Изменение",
    };
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(names[section]) : QVariant();
}

void PeriodTableModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column, such as -1, sorts by period.
    if (column < 0 || column >= ColumnCount)
        column = PeriodColumn;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Before the reorder, the period under each persistent index is recorded, so it can be found
    // again afterwards.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<std::uint32_t> periodsOf;
    periodsOf.reserve(static_cast<std::size_t>(persistent.size()));
    for (const QModelIndex& index : persistent)
        periodsOf.push_back(m_order[static_cast<std::size_t>(index.row())]);
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    // rowOf inverts m_order, mapping period to row. For example, m_order {2,0,1} gives rowOf
    // {1,2,0}.
    std::vector<int> rowOf(m_order.size());
    for (std::size_t row = 0; row < m_order.size(); ++row)
        rowOf[m_order[row]] = static_cast<int>(row);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    // Each persistent index moves to the row its period now occupies, keeping its column.
    for (qsizetype i = 0; i < persistent.size(); ++i)
        moved << index(rowOf[periodsOf[static_cast<std::size_t>(i)]], persistent[i].column());
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PeriodTableModel::sortRows()
{
    const std::size_t count = m_totals ? m_totals->periods.size() : 0;
    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), 0u);
    if (count == 0)
        return;
    // The value each row sorts by; nothing for an empty cell.
    std::vector<std::optional<long double>> keys(count);
    const std::vector<PeriodTotal>& periods = m_totals->periods;
    for (std::size_t i = 0; i < count; ++i) {
        const PeriodTotal& p = periods[i];
        const auto day = [](bool has, DayNumber day) {
            return has && day != NoDay ? std::optional<long double>(day) : std::nullopt;
        };
        switch (m_sortColumn) {
        case PeriodColumn:
            // The period column sorts by index, that is, in the order the totals list the periods.
            keys[i] = static_cast<long double>(i);
            break;
        case DaysColumn:
            keys[i] = static_cast<long double>(p.days);
            break;
        case TotalColumn:
            keys[i] = p.total;
            break;
        case AverageColumn:
            keys[i] = p.average;
            break;
        case LowestColumn:
            keys[i] = p.lowest;
            break;
        case LowestDayColumn:
            keys[i] = day(p.lowest.has_value(), p.lowestDay);
            break;
        case HighestColumn:
            keys[i] = p.highest;
            break;
        case HighestDayColumn:
            keys[i] = day(p.highest.has_value(), p.highestDay);
            break;
        case ChangeColumn:
            keys[i] = ChangeInPercent(*m_totals, i);
            break;
        }
    }
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::optional<long double>& x = keys[a];
        const std::optional<long double>& y = keys[b];
        // An empty key sorts after every filled key in either direction. Two empty keys compare
        // equal, so stable_sort keeps them in period order.
        if (!x || !y)
            return x.has_value() && !y.has_value();
        // Descending swaps the operands rather than reversing the result, so equal keys still keep
        // period order and empty keys stay last.
        return descending ? *y < *x : *x < *y;
    });
}
