#pragma once

#include "chart/NumberText.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

// «Цель»: a small dialog that asks for a daily goal, as an input dialog does, the goal there now
// written in the chart's number format. The text is read as a figure is, with either decimal
// separator (ReadGoal()); OK with a text that is no number, or one beyond the double range, keeps
// the dialog open and says so beneath the field. Cancel changes nothing.
class GoalDialog : public QDialog {
public:
    GoalDialog(QWidget* parent, std::optional<double> current, NumberSeparators separators);

    QLineEdit* textField() const { return m_text; }
    // The message beneath the field: hidden until OK has met a text that is no number.
    QLabel* message() const { return m_message; }
    // The goal read when OK was last pressed, if it read.
    std::optional<double> goal() const { return m_goal; }

    void accept() override;

private:
    NumberSeparators m_separators;
    QLineEdit* m_text = nullptr;
    QLabel* m_message = nullptr;
    std::optional<double> m_goal;
};
