#include "chart/GoalDialog.h"

#include "chart/ChartWording.h"
#include "logic/Goal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

GoalDialog::GoalDialog(QWidget* parent, std::optional<double> current, NumberSeparators separators)
    : QDialog(parent)
    , m_separators(separators)
{
    setWindowTitle(QStringLiteral("Цель"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("&Цель на день:"), this);
    m_text = new QLineEdit(this);
    if (current)
        m_text->setText(generalNumber(*current, separators));
    prompt->setBuddy(m_text);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoalDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoalDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(m_text);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    // The dialog grows to show the message when it appears, and is never squeezed below its texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 24);
    m_text->selectAll();
}

void GoalDialog::accept()
{
    // The chart writes its numbers with one separator of the regional settings; one it cannot read
    // as a byte leaves the full stop, which is read either way.
    const QChar separator = m_separators.decimal;
    const char decimal = separator.unicode() < 0x80 ? static_cast<char>(separator.unicode()) : '.';
    m_goal = ReadGoal(m_text->text().trimmed().toStdString(), decimal);
    if (!m_goal) {
        m_message->setText(QStringLiteral("Цель — число, например 150 или 127") + QChar(decimal) + u'5');
        m_message->show();
        // Assistive technology reads it with the field, where the focus stays.
        m_text->setAccessibleDescription(m_message->text());
        m_text->setFocus();
        m_text->selectAll();
        return;
    }
    QDialog::accept();
}
