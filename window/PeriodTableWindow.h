#pragma once

#include "logic/Periods.h"
#include "window/FileDialogs.h"
#include "window/ProtectedSave.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class LineChartWidget;
class PeriodTableModel;
class QAction;
class QLabel;
class QPushButton;
class QTableView;

// «Таблица итогов»: a window of its own beside the main one, with one row a period of the chart's
// view (PeriodTableModel). In the view by days it shows the months, the question asked most, and
// says so in its heading. It follows the chart: a view switch, a load, «Очистить график» and
// followed points arriving show in it, at most a few times a second, so that points appended one
// by one are not slowed. The lines without a day are counted beneath the table. Ctrl+C (and
// «Копировать») copies the selected rows as tab-separated text in the order shown;
// «Сохранить как CSV…» writes the CSV of --totals --csv through the one writer, never over the
// statistics file. Escape closes it.
class PeriodTableWindow : public QWidget {
    Q_OBJECT

public:
    using ErrorReport = std::function<void(const QString& text)>;

    PeriodTableWindow(LineChartWidget& chart, QWidget* parent, ErrorReport report);
    ~PeriodTableWindow() override;

    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    void setReplaceQuestion(ReplaceQuestion question) { m_replaceQuestion = std::move(question); }
    // The statistics file loaded last: the CSV is named after it and never written over it.
    void setStatisticsFile(const QString& shownPath, const std::filesystem::path& file);

    // Shows the window with the table focused, or raises it where it is shown already.
    void open();
    // Shows the chart's totals now (it does so by itself a moment after every change).
    void refresh();
    // The selected rows as tab-separated text, a line each, in the order shown.
    QString selectedRowsText() const;
    void copySelectedRows();
    // Asks where to save the CSV, then saves it; a failure goes to the error report. Nothing
    // happens while the table has no row.
    void saveCsv();

    QTableView* table() const { return m_table; }
    PeriodTableModel* model() const { return m_model; }
    // The text above the table (the view and the number of periods) and beneath it (the lines
    // without a day; empty where there are none).
    QString headingText() const;
    QString linesWithoutDayText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createCommands();
    void chartChanged();
    // The kind the table shows: the chart's view, or the months in the view by days.
    PeriodKind shownKind() const;

    LineChartWidget& m_chart;
    ErrorReport m_report;
    SaveDialog m_saveDialog;
    ReplaceQuestion m_replaceQuestion;
    LoadedStatisticsFile m_statistics;
    QString m_saveFolder;
    PeriodTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_linesWithoutDay = nullptr;
    QPushButton* m_saveButton = nullptr;
    QAction* m_saveAction = nullptr;
    QTimer m_refreshTimer;
    // How long the last refresh took: the next waits at least eight times that.
    qint64 m_lastRefreshMs = 0;
    std::optional<PeriodKind> m_columnsSizedFor;
    bool m_freshForShow = false;
};
