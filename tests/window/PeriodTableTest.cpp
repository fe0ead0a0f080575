// «Таблица итогов»: its rows, their sort, the copy, the CSV and how it follows the chart.
#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "logic/PeriodTable.h"
#include "window/PeriodTableModel.h"
#include "window/PeriodTableWindow.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An empty day leaves out both the day and its space, giving a line without a day; the figure is
// passed through as written, so "n/a" makes a dated line with no number.
std::string Line(const char* day, const char* figure)
{
    return std::string(day) + (*day != '\0' ? " " : "") + "\xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, day total....: " + figure + "\r\n";
}

// January and April covered in part, February with two figures, March with a day but no figure,
// two lines without a day. The totals 0, 10, 25 and 100 sort differently as texts and as numbers.
std::string Fixture()
{
    // January has two days but one figure, so its total is 10 and its average 10/2 = 5; March's
    // only day has no figure, so it counts one day with total 0 and empty lowest and highest
    // cells.
    return Line("30.01.2026", "10") + Line("31.01.2026", "n/a") + Line("05.02.2026", "20") + Line("", "7")
           + Line("10.02.2026", "5") + Line("01.03.2026", "n/a") + Line("", "8") + Line("15.04.2026", "100");
}

// The result of DayNumberOf is dereferenced unchecked, so this is only for valid days.
DayNumber Day(int year, int month, int day)
{
    return *DayNumberOf({year, month, day});
}

class PeriodTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form is a member built before SetUp runs, so the file can be loaded into it once it
        // is shown.
        statistics = m_temporary.write("earnings.txt", Fixture());
        form.setErrorReport([this](const QString& text) { reports << text; });
        form.resize(700, 500);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The Russian locale and the comma decimal with space grouping are set before loading, so
        // month names and figures such as "12,5" in the expected rows come out in those words.
        form.Chart1->setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
        form.Chart1->setNumberSeparators(u',', u' ');
        form.loadFilePath(statistics);
        ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
        // The save dialog stub records each start and hands out the answers front first,
        // cancelling once none are left; each answer keeps the start's folder and names PNG
        // whatever the path.
        table().setSaveDialog([this](QWidget*, const SaveDialogStart& start) -> std::optional<SaveDialogAnswer> {
            starts.push_back(start);
            if (answers.empty())
                return std::nullopt;
            const QString answer = answers.front();
            answers.erase(answers.begin());
            return SaveDialogAnswer{answer, PictureFormat::Png, start.folder};
        });
        // Every replace question is answered yes, so any refusal a test sees comes from the
        // table's own checks.
        table().setReplaceQuestion([](QWidget*, const QString&) { return true; });
    }

    PeriodTableWindow& table() { return *form.periodTable(); }
    PeriodTableModel& model() { return *table().model(); }
    QString path(const std::string& name) const { return QString::fromStdString((m_temporary.path() / name).string()); }
    // The table's rows as shown, a row a line of its cells' texts.
    QStringList shownRows()
    {
        QStringList rows;
        for (int row = 0; row < model().rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model().columnCount(); ++column)
                cells << model().data(model().index(row, column)).toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    QStringList shownPeriods()
    {
        QStringList periods;
        for (int row = 0; row < model().rowCount(); ++row)
            periods << model().data(model().index(row, PeriodTableModel::PeriodColumn)).toString();
        return periods;
    }
    // Clears first so exactly the given rows are selected; the numbers are rows as shown, after
    // any sort.
    void selectRows(std::initializer_list<int> rows)
    {
        table().table()->clearSelection();
        for (const int row : rows)
            table().table()->selectionModel()->select(model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TemporaryDirectory m_temporary;
    fs::path statistics;
    TForm1 form;
    std::vector<QString> answers;
    std::vector<SaveDialogStart> starts;
    QStringList reports;
};

TEST_F(PeriodTable, RowsAreTheFieldsOfThePeriodsInTheChartsWords)
{
    form.periodTableAction()->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table()));
    // The view by days shows the months, and says so.
    EXPECT_TRUE(table().headingText().startsWith(QStringLiteral("По месяцам: 4 периода. График показывает дни")))
        << table().headingText().toStdString();
    EXPECT_EQ(table().linesWithoutDayText(), QStringLiteral("без даты: 2 строки"));
    // March's -100,0 % is the drop from February's 25 to 0.
    EXPECT_EQ(shownRows(), (QStringList{
                               QStringLiteral("январь 2026 (неполный)|2|10|5|10|30.01.2026|10|30.01.2026|"),
                               // February is compared with no part of January.
                               QStringLiteral("февраль 2026|2|25|12,5|5|10.02.2026|20|05.02.2026|"),
                               QStringLiteral("март 2026|1|0|0|||||-100,0 %"),
                               QStringLiteral("апрель 2026 (неполный)|1|100|100|100|15.04.2026|100|15.04.2026|"),
                           }));
    // January holds 2 of its 31 days; only partial rows carry a tooltip, so February's is invalid.
    EXPECT_EQ(model().data(model().index(0, PeriodTableModel::PeriodColumn), Qt::ToolTipRole).toString(),
              QStringLiteral("неполный месяц (2 из 31 дня)"));
    EXPECT_FALSE(model().data(model().index(1, PeriodTableModel::PeriodColumn), Qt::ToolTipRole).isValid());
    // The numbers are those --totals writes.
    const PeriodTotals& totals = *model().totals();
    for (int row = 0; row < model().rowCount(); ++row) {
        // Goes through periodIndexOf, so the mapping from shown row to period is checked along
        // with each field's text, using ',' as the decimal separator.
        const PeriodFields fields = FieldsOf(totals, model().periodIndexOf(row), ',');
        const QStringList texts = model().rowTexts(row);
        EXPECT_EQ(texts[PeriodTableModel::DaysColumn].toStdString(), fields.days);
        EXPECT_EQ(texts[PeriodTableModel::TotalColumn].toStdString(), fields.total);
        EXPECT_EQ(texts[PeriodTableModel::AverageColumn].toStdString(), fields.average);
        EXPECT_EQ(texts[PeriodTableModel::LowestColumn].toStdString(), fields.lowest);
        EXPECT_EQ(texts[PeriodTableModel::HighestColumn].toStdString(), fields.highest);
    }
    EXPECT_FALSE(table().table()->accessibleName().isEmpty());
    EXPECT_EQ(model().headerData(PeriodTableModel::TotalColumn, Qt::Horizontal).toString(), QStringLiteral("Сумма, $"));
}

TEST_F(PeriodTable, SortsByTheValuesNotTheirTexts)
{
    table().open();
    // March has no lowest, so its empty cell sorts last in both orders; ties and empties otherwise
    // fall back to time order.
    const struct {
        const char* name;
        int column;
        Qt::SortOrder order;
        QStringList periods;
    } cases[] = {
        {"total, ascending: 0 < 10 < 25 < 100", PeriodTableModel::TotalColumn, Qt::AscendingOrder,
         {"март 2026", "январь 2026 (неполный)", "февраль 2026", "апрель 2026 (неполный)"}},
        {"total, descending", PeriodTableModel::TotalColumn, Qt::DescendingOrder,
         {"апрель 2026 (неполный)", "февраль 2026", "январь 2026 (неполный)", "март 2026"}},
        {"lowest: the empty cell last", PeriodTableModel::LowestColumn, Qt::AscendingOrder,
         {"февраль 2026", "январь 2026 (неполный)", "апрель 2026 (неполный)", "март 2026"}},
        {"lowest, descending: the empty cell still last", PeriodTableModel::LowestColumn, Qt::DescendingOrder,
         {"апрель 2026 (неполный)", "январь 2026 (неполный)", "февраль 2026", "март 2026"}},
        {"highest day: days in time order, not as texts (05.02 before 30.01 as text)", PeriodTableModel::HighestDayColumn,
         Qt::AscendingOrder, {"январь 2026 (неполный)", "февраль 2026", "апрель 2026 (неполный)", "март 2026"}},
        {"change: equal empties in time order", PeriodTableModel::ChangeColumn, Qt::AscendingOrder,
         {"март 2026", "январь 2026 (неполный)", "февраль 2026", "апрель 2026 (неполный)"}},
        {"days: ties in time order", PeriodTableModel::DaysColumn, Qt::DescendingOrder,
         {"январь 2026 (неполный)", "февраль 2026", "март 2026", "апрель 2026 (неполный)"}},
        {"period, descending: time order reversed", PeriodTableModel::PeriodColumn, Qt::DescendingOrder,
         {"апрель 2026 (неполный)", "март 2026", "февраль 2026", "январь 2026 (неполный)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the header, as a click on it sorts.
        table().table()->sortByColumn(c.column, c.order);
        EXPECT_EQ(shownPeriods(), c.periods);
    }
}

TEST_F(PeriodTable, CopiesTheSelectedRowsInTheOrderShown)
{
    table().open();
    // Sorted by total descending the rows are April, February, January, March, so rows 3, 1 and 0
    // are March, February and April.
    table().table()->sortByColumn(PeriodTableModel::TotalColumn, Qt::DescendingOrder);
    // Selected out of order: the copy follows the table, not the order of selecting.
    selectRows({3, 1, 0});
    // Tab-separated, one line per row ending in "\n", with empty cells kept so each line has the
    // same number of tabs.
    const QString expected = QStringLiteral("апрель 2026 (неполный)\t1\t100\t100\t100\t15.04.2026\t100\t15.04.2026\t\n"
                                            "февраль 2026\t2\t25\t12,5\t5\t10.02.2026\t20\t05.02.2026\t\n"
                                            "март 2026\t1\t0\t0\t\t\t\t\t-100,0 %\n");
    EXPECT_EQ(table().selectedRowsText(), expected);
    // Cleared so the check after Ctrl+C can only pass through the key press itself.
    QApplication::clipboard()->clear();
    // The key press goes to the focused widget of the active window, so the table window must be
    // active before focus is set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &table(); }, 5000)) << "QApplication::activeWindow() == &table()";
    table().table()->setFocus();
    QTest::keyClick(table().table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected) << "Ctrl+C on the table";
}

TEST_F(PeriodTable, TheSavedCsvReadBackEqualsTheTable)
{
    table().open();
    // The table sorted: the CSV keeps the periods in time order, as --totals --csv does.
    table().table()->sortByColumn(PeriodTableModel::TotalColumn, Qt::AscendingOrder);
    answers = {path("months")};
    table().saveCsv();
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    ASSERT_EQ(starts.size(), 1u);
    // The suggested name is the statistics file's base name with "-month.csv"; the answer "months"
    // has no extension and comes back written as months.csv.
    EXPECT_EQ(starts[0].name, QStringLiteral("earnings-month.csv"));
    // QDir comparison treats two spellings of the same folder as equal.
    EXPECT_EQ(QDir(starts[0].folder), QDir(QString::fromStdString(m_temporary.path().string())));
    const std::string csv = ReadWholeFile(m_temporary.path() / "months.csv");
    EXPECT_EQ(csv, TotalsCsv(*model().totals()));

    // Back in time order with every row selected, the TSV lists the rows in the order the CSV has.
    table().table()->sortByColumn(PeriodTableModel::PeriodColumn, Qt::AscendingOrder);
    table().table()->selectAll();
    const QString tsv = path("months.tsv");
    QFile out(tsv);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(table().selectedRowsText().toUtf8());
    out.close();
    QProcess python;
    // TOTALS_CSV_SCRIPT compares the CSV with the TSV, taking ',' as the decimal separator, and
    // prints "4 rows equal" when each row matches.
    python.start(QStringLiteral("python3"), {QStringLiteral(TOTALS_CSV_SCRIPT), QStringLiteral("--table"), QStringLiteral(","), path("months.csv"), tsv});
    // waitForFinished returns false both on timeout and when python3 could not be started.
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), "4 rows equal\n");
}

TEST_F(PeriodTable, NeverSavesOverTheStatisticsFile)
{
    table().open();
    const std::string before = ReadWholeFile(statistics);
    // The link ends in .csv, so it is not refused for its extension but only for leading to the
    // statistics file.
    fs::create_symlink(statistics, m_temporary.path() / "link.csv");
    for (const char* name : {"earnings.txt", "link.csv"}) {
        SCOPED_TRACE(name);
        reports.clear();
        answers = {path(name)};
        // Replace questions are always answered yes here, so only the check against the statistics
        // file keeps its bytes.
        table().saveCsv();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0], QStringLiteral("Не удалось сохранить таблицу «%1»: это файл статистики, который показывает график.")
                                  .arg(path(name)));
        EXPECT_EQ(ReadWholeFile(statistics), before);
    }
}

TEST_F(PeriodTable, FollowsTheViewAndNewPoints)
{
    table().open();
    ASSERT_EQ(model().rowCount(), 4);
    // The model catches up with the chart after a while, hence the wait; data from January to
    // April gives two quarters, both partial.
    form.Chart1->setView(PeriodKind::Quarter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 2; }, 5000)) << "model().rowCount() == 2";
    EXPECT_EQ(shownPeriods(), (QStringList{QStringLiteral("I кв. 2026 (неполный)"), QStringLiteral("II кв. 2026 (неполный)")}));
    EXPECT_TRUE(table().windowTitle().contains(QStringLiteral("По кварталам")));
    EXPECT_EQ(table().headingText(), QStringLiteral("По кварталам: 2 периода"));
    // A week is «неполная», as the readout says it.
    form.Chart1->setView(PeriodKind::Week);
    // Only weeks holding a day get a row: five of them, from week 5 to week 16.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 5; }, 5000)) << "model().rowCount() == 5";
    EXPECT_EQ(shownPeriods().front(), QStringLiteral("нед. 5, 2026 (неполная)"));
    EXPECT_EQ(shownPeriods().back(), QStringLiteral("нед. 16, 2026 (неполная)"));
    // The weekdays that hold a day, Tuesday first; none is partial, none has a change.
    form.Chart1->setView(PeriodKind::Weekday);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 6; }, 5000)) << "model().rowCount() == 6";
    EXPECT_EQ(shownRows().front(), QStringLiteral("Вт|1|5|5|5|10.02.2026|5|10.02.2026|"));
    // The last weekday row has a day but no figure, so its total and average are 0 and its other
    // cells empty.
    EXPECT_EQ(shownRows().back(), QStringLiteral("Вс|1|0|0|||||"));

    form.Chart1->setView(PeriodKind::Month);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 4; }, 5000)) << "model().rowCount() == 4";
    // A row selected stays selected as new days arrive, here in a month of their own.
    table().table()->sortByColumn(PeriodTableModel::TotalColumn, Qt::DescendingOrder);
    selectRows({1});
    ASSERT_TRUE(table().selectedRowsText().startsWith(QStringLiteral("февраль 2026\t")));
    // A May point with 30 sorts between April's 100 and February's 25, taking row 1 and pushing
    // February to row 2; the selection must follow February, not the row number.
    form.Series1->append(static_cast<double>(form.Series1->count()), 30, u"point", Day(2026, 5, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 5; }, 5000)) << "model().rowCount() == 5";
    EXPECT_EQ(shownPeriods().at(1), QStringLiteral("май 2026 (неполный)"));
    EXPECT_TRUE(table().selectedRowsText().startsWith(QStringLiteral("февраль 2026\t")));
    // A day in a period shown changes its row.
    form.Series1->append(static_cast<double>(form.Series1->count()), 1000, u"point", Day(2026, 2, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownPeriods().at(0) == QStringLiteral("февраль 2026"); }, 5000)) << "shownPeriods().at(0) == QStringLiteral('февраль 2026')";
    EXPECT_TRUE(table().selectedRowsText().startsWith(QStringLiteral("февраль 2026\t3\t1025\t")))
        << table().selectedRowsText().toStdString();

    // Clearing the chart empties the rows and the line without a day; with no rows, saveCsv
    // returns before any dialog.
    form.Chart1->clearAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 0; }, 5000)) << "model().rowCount() == 0";
    EXPECT_EQ(table().linesWithoutDayText(), QString());
    // Nothing to save: no dialog.
    table().saveCsv();
    EXPECT_TRUE(starts.empty());
}

TEST_F(PeriodTable, OpensWithTheTableFocusedAndEscapeClosesIt)
{
    form.periodTableAction()->trigger();
    // Activation reaches the widgets a moment after the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &table(); }, 5000)) << "QApplication::activeWindow() == &table()";
    EXPECT_TRUE(table().table()->hasFocus());
    EXPECT_EQ(form.periodTableAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QTest::keyClick(table().table(), Qt::Key_Escape);
    // Escape hides the table window.
    EXPECT_FALSE(table().isVisible());
}

}  // namespace
