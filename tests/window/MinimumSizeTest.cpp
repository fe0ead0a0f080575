/*
 * Shrinks the window to its minimum size and checks the layout still fits. At that size every
 * visible control of Panel1 must lie within the panel's contents, and the chart must keep a plot
 * of positive height, even with the widest average texts the cases produce in Label1. The least
 * size must also be no larger than 569 by 492. Each case builds its own window from a file written
 * into one shared temporary folder, and checks the average text before shrinking.
 */
#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "tests/support/TemporaryDirectory.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// One CRLF-ended line per figure, all with the same text before the figure, so the figures alone
// decide the totals and average.
std::string Lines(std::initializer_list<const char*> figures)
{
    std::string text;
    for (const char* figure : figures)
        text += std::string("01.12.2026 \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, day total....: ") + figure + "\r\n";
    return text;
}

// The window made as small as it lets itself be, restored from the maximised start.
void ShrinkToTheLeast(TForm1& form)
{
    form.show();
    QApplication::processEvents();
    // Restores the window before resizing; the 1 by 1 request is then raised by Qt to the minimum
    // size, which the caller checks at once.
    form.showNormal();
    form.resize(1, 1);
    QApplication::processEvents();
}

TEST(MinimumSize, KeepsEveryControlAndTheWidestSummaryInsideTheWindow)
{
    TemporaryDirectory folder;
    struct Case {
        const char* name;
        std::string file;
        QString average;
    };
    // The first case averages -4/3 times 1E-300, giving the longest mantissa with a three-digit
    // exponent; the second averages three equal figures, so its text is that figure with the
    // exponent's plus sign and leading zero dropped.
    const Case cases[] = {
        {"the widest average: fifteen digits, a sign and a three-digit exponent",
         Lines({"-1E-300", "-1E-300", "-2E-300"}), "Средний заработок -1.33333333333333E-300 $"},
        {"a large total", Lines({"-9.9999999999999E+19", "-9.9999999999999E+19", "-9.9999999999999E+19"}),
         "Средний заработок -9.9999999999999E19 $"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm1 form;
        // Any error report fails the case at once instead of being collected.
        form.setErrorReport([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        form.loadFile(QString::fromStdString(folder.write("file.txt", c.file).string()));
        ASSERT_EQ(form.Label1->text(), c.average);
        ShrinkToTheLeast(form);
        // Equality shows the resize was raised to exactly the minimum, so the checks below measure
        // the least layout.
        EXPECT_EQ(form.size(), form.minimumSize()) << "the window is at its least size";

        // Only direct children of Panel1 are checked, and hidden ones are skipped since they take
        // no place in the layout.
        for (const QWidget* control : form.Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible())
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            // The control's origin mapped into window coordinates, paired with its size, so it can
            // be compared with the panel's contents moved to the panel's place in the window.
            const QRect inWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
            EXPECT_TRUE(form.Panel1->contentsRect().translated(form.Panel1->pos()).contains(inWindow))
                << "at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "x" << inWindow.height()
                << " in a window of " << form.width() << "x" << form.height();
        }
        EXPECT_GT(form.Chart1->plotArea().height(), 0) << "the chart still shows its plot";
    }
}

TEST(MinimumSize, IsNoLargerThanTheDesignSize)
{
    TForm1 form;
    ShrinkToTheLeast(form);
    EXPECT_LE(form.width(), 569);
    EXPECT_LE(form.height(), 492);
    // The design bounds hold once the window is restored to them.
    form.setGeometry(72, 106, 569, 492);
    // A geometry of exactly the design size is kept as asked, so the minimum size never forces the
    // window beyond it.
    EXPECT_EQ(form.size(), QSize(569, 492));
}

}  // namespace
