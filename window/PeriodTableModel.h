#pragma once

#include "logic/Periods.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PeriodFields;

// The rows of the table of totals: one a period, over the totals the chart has made, in the
// columns below. Texts are made when asked for, from the fields --totals and its CSV write
// (FieldsOf()), so that 100,000 rows cost no more than the rows in view; the numbers with the
// regional separator, the periods as the chart's labels name them, the days in the short date
// format, the change as the readout writes it («+12,4 %»). A period the days cover only in part
// says so beside its name («март 2026 (неполный)») and in its tooltip, in the readout's words. The rows sort by any column on the values, not their texts: periods in
// time order, empty cells last either way, equal values in time order.
class PeriodTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        PeriodColumn,
        DaysColumn,
        TotalColumn,
        AverageColumn,
        LowestColumn,
        LowestDayColumn,
        HighestColumn,
        HighestDayColumn,
        ChangeColumn,
        ColumnCount
    };

    explicit PeriodTableModel(QObject* parent = nullptr);

    // Shows `totals` (null: no rows), numbers with `decimalSeparator`, periods and days in
    // `locale`. The sort stays; where the new totals keep the periods shown and add some after
    // them (new days arriving), the rows shown, selected or current stay where they are in the
    // data, and the new rows take their places in the sort.
    void setTotals(std::shared_ptr<const PeriodTotals> totals, char decimalSeparator, const QLocale& locale);
    // Null until totals are given.
    const PeriodTotals* totals() const { return m_totals.get(); }
    std::shared_ptr<const PeriodTotals> sharedTotals() const { return m_totals; }

    // The period shown in row `row`, as an index of totals()->periods.
    std::size_t periodIndexOf(int row) const { return m_order[static_cast<std::size_t>(row)]; }
    // The texts of row `row` as the table shows them, one a column.
    QStringList rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString cellText(const PeriodFields& fields, std::size_t period, int column) const;
    // Puts m_order in the order of the sort column, all rows shown.
    void sortRows();

    std::shared_ptr<const PeriodTotals> m_totals;
    char m_decimalSeparator = '.';
    QLocale m_locale;
    // The period index of each row, as shown.
    std::vector<std::uint32_t> m_order;
    int m_sortColumn = PeriodColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
