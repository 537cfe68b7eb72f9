/*
 * Builds a modal dialog that takes two frame rates and a scope and hands back what was chosen. The
 * constructor makes the widgets once; ask() then refreshes the captions and counts, runs the
 * dialog and reads the answer from the widgets. Since these live as long as the dialog, the
 * choices carry over from one showing to the next by themselves.
 */
#include "ui/FrameRateDialog.h"

#include "ui/DisplayText.h"
#include "ui/Labels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QStringList kRates = {"23.976", "24", "25", "29.97", "30", "50", "59.94"};

QComboBox* rateBox(QWidget* parent, const char* name, const QString& rate) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // A typed rate counts for the answer but does not join the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(kRates);
    box->setCurrentText(rate);
    return box;
}

// A rate the video gives, as the list offers it where it is one of those.
QString rateText(double rate) {
    for (const QString& offered : kRates) {
        // The tolerance lets an exact rate meet its short form: 24000/1001 is 23.976024, only
        // 0.000024 away from "23.976".
        if (std::abs(offered.toDouble() - rate) < 0.0005)
            return offered;
    }
    // Eight significant digits without trailing zeros: 12.5 gives "12.5".
    return QString::number(rate, 'g', 8);
}

} // namespace

FrameRateDialog::FrameRateDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(text(labels::kChangeFrameRateStep) + QStringLiteral(" - Vantrel"));
    m_fromBox = rateBox(this, "fromRateBox", QStringLiteral("25"));
    m_toBox = rateBox(this, "toRateBox", QStringLiteral("23.976"));
    m_fromBox->setAccessibleName(text(labels::kFromRate));
    m_toBox->setAccessibleName(text(labels::kToRate));
    auto* rates = new QFormLayout;
    rates->addRow(text(labels::kFromRate), m_fromBox);
    rates->addRow(text(labels::kToRate), m_toBox);

    m_allRadio = new QRadioButton(this);
    m_allRadio->setObjectName(QStringLiteral("allEntriesRadio"));
    m_allRadio->setChecked(true);
    m_selectedRadio = new QRadioButton(this);
    m_selectedRadio->setObjectName(QStringLiteral("selectedRowsRadio"));
    // The group makes the two exclusive, so m_selectedRadio alone tells the scope.
    auto* scope = new QButtonGroup(this);
    scope->addButton(m_allRadio);
    scope->addButton(m_selectedRadio);

    m_okButton = new QPushButton(text(labels::kOk), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(text(labels::kCancel), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rates);
    layout->addWidget(m_allRadio);
    layout->addWidget(m_selectedRadio);
    layout->addLayout(buttons);
}

std::optional<FrameRateDialog::Answer> FrameRateDialog::ask(int entries, int selected,
                                                            double videoRate) {
    // An unknown rate leaves the 23.976 set by the constructor, and still uses up the first
    // showing.
    if (!m_asked && videoRate > 0)
        m_toBox->setCurrentText(rateText(videoRate));
    m_asked = true;
    m_allRadio->setText(text(labels::kAllEntries).arg(entries));
    m_selectedRadio->setText(text(labels::kSelectedRows).arg(selected));
    m_selectedRadio->setEnabled(selected > 0);
    // Disabling a radio button does not uncheck it, so a choice kept from the last showing would
    // otherwise answer "selected rows" with none selected.
    if (selected == 0)
        m_allRadio->setChecked(true);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The rates go out as typed, unchecked: an empty or non-numeric text reaches the caller.
    return Answer{m_fromBox->currentText(), m_toBox->currentText(), m_selectedRadio->isChecked()};
}
