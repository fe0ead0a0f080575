/*
 * Checks the window's accessibility: each listed control and each widget under the panel has a
 * non-empty accessible name and description, and the labels' names follow their texts after a load
 * and a zoom press. AccessibleText asks Qt for the widget's interface. Where there is none, it
 * gives a placeholder that matches no expected text.
 */
#include "window/Unit1.h"

#include "tests/support/TemporaryDirectory.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString AccessibleText(QWidget* widget, QAccessible::Text kind)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // queryAccessibleInterface can return null; the placeholder makes the check fail with a
    // readable value instead of crashing.
    return accessible != nullptr ? accessible->text(kind) : QStringLiteral("<no accessible interface>");
}

TEST(Accessibility, EveryControlHasANameAndADescription)
{
    TForm1 form;
    struct Row {
        QWidget* control;
        QString name;
    };
    const Row rows[] = {
        {form.Panel1, "Итоги и управление"},
        {form.Button1, "Загрузить"},
        {form.Label1, "Средний заработок 0 $"},
        {form.Label2, "Всего заработано 0 $"},
        {form.Label3, "Всего дней 0"},
        {form.Label4, "Zoom"},
        {form.SpeedButton1, "Увеличить"},
        {form.SpeedButton2, "Уменьшить"},
        {form.Label5, "100"},
        {form.CheckBox1, "Показывать прорисовку"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        EXPECT_EQ(AccessibleText(row.control, QAccessible::Name), row.name);
        EXPECT_FALSE(AccessibleText(row.control, QAccessible::Description).isEmpty());
    }
    // The zoom descriptions state both the 5 % change and the 5-point counter step.
    EXPECT_EQ(AccessibleText(form.SpeedButton1, QAccessible::Description),
              "Увеличить график на 5 % и прибавить 5 к счётчику масштаба");
    EXPECT_EQ(AccessibleText(form.SpeedButton2, QAccessible::Description),
              "Уменьшить график на 5 % и отнять 5 от счётчика масштаба");

    // A control added to the panel later is described too.
    for (QWidget* control : form.Panel1->findChildren<QWidget*>()) {
        // findChildren searches the whole panel, nested widgets included.
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(AccessibleText(control, QAccessible::Name).isEmpty());
        EXPECT_FALSE(AccessibleText(control, QAccessible::Description).isEmpty());
    }
}

TEST(Accessibility, TheSummaryAndTheCounterAreReadAsTheyChange)
{
    TemporaryDirectory folder;
    TForm1 form;
    // Any error report fails the test, since this load must succeed.
    form.setErrorReport([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    const std::string line = "01.12.2026 \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, day total....: ";
    // loadFile takes the path directly, without the dialog; figures 10 and 20.5 give a total of
    // 30.5 and an average of 15.25.
    form.loadFile(QString::fromStdString(folder.write("two.txt", line + "10\n" + line + "20.5\n").string()));
    form.SpeedButton1Click();

    EXPECT_EQ(AccessibleText(form.Label1, QAccessible::Name), "Средний заработок 15.25 $");
    EXPECT_EQ(AccessibleText(form.Label2, QAccessible::Name), "Всего заработано 30.5 $");
    EXPECT_EQ(AccessibleText(form.Label3, QAccessible::Name), "Всего дней 2");
    // One "+" press moves the counter from 100 to 105.
    EXPECT_EQ(AccessibleText(form.Label5, QAccessible::Name), "105");
}

}  // namespace
