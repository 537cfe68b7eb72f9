/*
 * Builds one window that serves both finding and replacing, and hands its contents out through
 * getters. The constructor makes the widgets once and binds the action buttons to commands;
 * showFor then shows or hides the replacing parts before each use. What is typed or ticked lives
 * only in the widgets, so a command that asks while the window stays open gets what they hold at
 * that moment. The range of selected entries is the exception: it is set from outside, and
 * selectedRowsChosen tells when the choice was made anew.
 */
#include "ui/FindDialog.h"

#include "ui/DisplayText.h"
#include "ui/Labels.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandWiring.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given, with its own type, so that a widget can be created and named
// inside a member initializer.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

FindDialog::FindDialog(CommandContext& context, QWidget* mainWindow)
    : QDialog(mainWindow), m_findEdit(named(new QLineEdit(this), "findTextEdit")),
      m_replaceLabel(new QLabel(text(labels::kReplaceWith), this)),
      m_replaceEdit(named(new QLineEdit(this), "replaceTextEdit")),
      m_matchCase(named(new QCheckBox(text(labels::kMatchCase), this), "matchCaseCheck")),
      m_wholeWords(named(new QCheckBox(text(labels::kWholeWords), this), "wholeWordsCheck")),
      m_regularExpression(
          named(new QCheckBox(text(labels::kRegularExpression), this), "regularExpressionCheck")),
      m_allEntries(
          named(new QRadioButton(text(labels::kSearchAllEntries), this), "allEntriesRadio")),
      m_selectedRows(
          named(new QRadioButton(text(labels::kSearchSelectedRows), this), "selectedRowsRadio")),
      m_moveVideo(named(new QCheckBox(text(labels::kMoveVideo), this), "moveVideoCheck")),
      m_replaceFoundButton(makeButton(context, command("replaceFound"), this, {this})),
      m_replaceAllButton(makeButton(context, command("replaceAll"), this, {this})) {
    auto* findLabel = new QLabel(text(labels::kFindWhat), this);
    findLabel->setBuddy(m_findEdit);
    m_replaceLabel->setBuddy(m_replaceEdit);
    m_allEntries->setChecked(true);
    // toggled also fires when the choice moves away, so only switching on is announced; clicking
    // the option again while it is chosen emits nothing.
    connect(m_selectedRows, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit selectedRowsChosen();
    });

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_findEdit, 0, 1);
    fields->addWidget(m_replaceLabel, 1, 0);
    fields->addWidget(m_replaceEdit, 1, 1);
    auto* options = new QVBoxLayout;
    for (QWidget* option :
         std::initializer_list<QWidget*>{m_matchCase, m_wholeWords, m_regularExpression,
                                         m_allEntries, m_selectedRows, m_moveVideo})
        options->addWidget(option);
    auto* buttons = new QVBoxLayout;
    QPushButton* findNext = makeButton(context, command("findNext"), this, {this});
    findNext->setDefault(true);
    buttons->addWidget(findNext);
    buttons->addWidget(m_replaceFoundButton);
    buttons->addWidget(m_replaceAllButton);
    auto* close = named(new QPushButton(text(labels::kClose), this), "closeButton");
    // A dialog's push buttons are autoDefault, so without this Close would take Enter over from
    // the default button whenever it had the focus.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

void FindDialog::showFor(bool replacing) {
    setWindowTitle(text(replacing ? labels::kReplaceTitle : labels::kFindTitle) +
                   QStringLiteral(" - Vantrel"));
    // Hidden widgets give up their space in the layouts, so the find-only form closes up without a
    // layout of its own.
    for (QWidget* part :
         {static_cast<QWidget*>(m_replaceLabel), static_cast<QWidget*>(m_replaceEdit),
          m_replaceFoundButton, m_replaceAllButton})
        part->setVisible(replacing);
    show();
    // The window may already be open behind another one, where show() alone changes nothing.
    raise();
    activateWindow();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

SearchOptions FindDialog::options() const {
    return {.text = m_findEdit->text(),
            .matchCase = m_matchCase->isChecked(),
            .wholeWords = m_wholeWords->isChecked(),
            .regularExpression = m_regularExpression->isChecked()};
}

QString FindDialog::replacement() const {
    return m_replaceEdit->text();
}

bool FindDialog::selectedRowsOnly() const {
    return m_selectedRows->isChecked();
}

bool FindDialog::movesTheVideo() const {
    return m_moveVideo->isChecked();
}
