// The window's side of the chart's controls: the zoom keys press the zoom buttons, the counter
// moves only with them, «Очистить график» starts the points afresh, and a load gives the focus back.
#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "tests/support/TemporaryDirectory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A statistics line: the figure follows the first dollar sign and the 20 characters after it.
std::string Line(const std::string& figure)
{
    return "01.12.2026 \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, day total....: " + figure;
}

class ChartControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setOpenDialog([this](QWidget*, const QString&) { return std::optional<QString>(file); });
        form.setErrorReport([this](const QString& text) { reports << text; });
        file = QString::fromStdString(m_temporary.write("two.txt", Line("10") + "\n" + Line("30") + "\n").string());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    QStringList texts() const { return {form.Label1->text(), form.Label2->text(), form.Label3->text()}; }

    TemporaryDirectory m_temporary;
    TForm1 form;
    QString file;
    QStringList reports;
};

TEST_F(ChartControls, TheChartsKeysPressTheZoomButtons)
{
    form.Chart1->setFocus();
    ASSERT_TRUE(form.Chart1->hasFocus());
    QTest::keyClick(form.Chart1, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(form.Label5->text(), "105");
    EXPECT_FALSE(form.Chart1->isAutomatic(Axis::Top)) << "the percentage zoom, on every axis";
    QTest::keyClick(form.Chart1, Qt::Key_Equal);
    EXPECT_EQ(form.Label5->text(), "110");
    QTest::keyClick(form.Chart1, Qt::Key_Minus);
    EXPECT_EQ(form.Label5->text(), "105");
    // Home restores the axes; the counter counts presses and stays.
    QTest::keyClick(form.Chart1, Qt::Key_Home);
    EXPECT_TRUE(form.Chart1->isAutomatic(Axis::Top));
    EXPECT_EQ(form.Label5->text(), "105");
}

TEST_F(ChartControls, CtrlPlusAndMinusPressTheZoomButtonsAnywhereInTheWindow)
{
    form.CheckBox1->setFocus();
    QTest::keyClick(form.CheckBox1, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(form.Label5->text(), "95");
    QTest::keyClick(form.Button1, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(form.Button1, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(form.Label5->text(), "105");
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.SpeedButton1->toolTip(), "Увеличить (Ctrl++ или Ctrl+=)");
    EXPECT_EQ(form.SpeedButton2->toolTip(), "Уменьшить (Ctrl+-)");
}

TEST_F(ChartControls, TheWheelZoomsTheChartAndLeavesTheCounterAlone)
{
    form.Button1Click();
    const QPoint centre = form.Chart1->plotArea().center();
    QWheelEvent wheel(centre, form.Chart1->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Chart1, &wheel);
    EXPECT_FALSE(form.Chart1->isAutomatic(Axis::Bottom));
    EXPECT_EQ(form.Label5->text(), "100");
}

TEST_F(ChartControls, ClearingStartsThePointsAtZeroAndKeepsTheTexts)
{
    form.Button1Click();
    form.SpeedButton1->click();
    ASSERT_EQ(form.Series1->count(), 2u);
    const QStringList summary = texts();
    form.Chart1->clearAction()->trigger();
    EXPECT_EQ(form.Series1->count(), 0u);
    EXPECT_EQ(texts(), summary);
    EXPECT_EQ(form.Label5->text(), "105");
    form.Button1Click();
    ASSERT_EQ(form.Series1->count(), 2u);
    EXPECT_EQ(form.Series1->x(0), 0.0);
    EXPECT_EQ(form.Series1->x(1), 1.0);
    EXPECT_EQ(form.Series1->label(1), "30");
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ChartControls, SelectingAWholeLoadGivesTheTotalBeneath)
{
    // The example, then generated files of varied figures (cents, large and tiny ones, words and
    // blank lines among them), each after the points of the loads before.
    std::vector<QString> files = {QStringLiteral(EXAMPLES_DIR "/earnings.txt")};
    std::mt19937 random(2026);
    for (int f = 0; f < 4; ++f) {
        std::string text;
        for (int i = 0; i < 400; ++i) {
            const int kind = int(random() % 20);
            text += kind == 0 ? Line("word") : kind == 1 ? std::string() : kind == 2 ? Line(std::to_string(random()) + "e" + std::to_string(int(random() % 40) - 20))
                                                                                     : Line(std::to_string(int(random() % 100000)) + "." + std::to_string(random() % 100));
            text += "\r\n";
        }
        files.push_back(QString::fromStdString(m_temporary.write("generated" + std::to_string(f) + ".txt", text).string()));
    }
    for (const QString& each : files) {
        SCOPED_TRACE(each.toStdString());
        const std::size_t before = form.Series1->count();
        form.loadFile(each);
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u' ').toStdString();
        ASSERT_GT(form.Series1->count(), before);
        form.Chart1->selectRange(double(before), double(form.Series1->count() - 1));
        EXPECT_EQ(form.Chart1->statisticsText().value(2), form.Label2->text());
    }
    // The readout speaks of points in the window's words too.
    EXPECT_TRUE(form.Chart1->wording().readout(*form.Series1, 0, QLocale::c()).startsWith(QStringLiteral("Точка 1")));
}

TEST_F(ChartControls, ALoadGivesTheFocusBackToWhereItWas)
{
    form.Button1->setFocus();
    QTest::keyClick(form.Button1, Qt::Key_Return);
    ASSERT_EQ(form.Series1->count(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), form.Button1);
    // So a second Return loads again, and the check box was never ticked.
    QTest::keyClick(form.Button1, Qt::Key_Return);
    EXPECT_EQ(form.Series1->count(), 4u);
    EXPECT_FALSE(form.CheckBox1->isChecked());
}

}
