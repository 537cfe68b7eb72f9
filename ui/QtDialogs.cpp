/*
 * Puts the program's questions to the user in modal Qt dialogs and turns the answers into plain
 * values. Each call blocks until its box is closed; a question the user cancels comes back as
 * false, an empty name or nullopt, and callers must check for that. The file dialogs remember the
 * last accepted name, separately for opening, saving, importing and exporting, and start from it
 * the next time. A cancelled file dialog leaves that memory as it was.
 */
#include "ui/QtDialogs.h"

#include "ui/DisplayText.h"
#include "ui/Labels.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Vantrel");

// ".srt" of "SubRip (*.srt)"; empty for a filter of another shape.
QString extensionOfFilter(const QString& filter) {
    // In "SubRip (*.srt)" the bracket is at 7 and the size is 14, so mid(9, 4) gives ".srt": the
    // dot is kept and the closing bracket dropped.
    const qsizetype star = filter.lastIndexOf(QStringLiteral("(*."));
    if (star < 0 || !filter.endsWith(QLatin1Char(')')))
        return {};
    return filter.mid(star + 2, filter.size() - star - 3);
}

} // namespace

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    // Enter answers Yes, while Escape or closing the box counts as No, the only button with a
    // rejecting role.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt,
                                        const QString& text) {
    // Tells a field accepted while empty, which returns an empty string, from a cancelled dialog,
    // which returns nullopt.
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

QString QtDialogs::openFileName() {
    // Given a file name in place of a folder, Qt opens that file's folder and selects the file.
    const QString name = QFileDialog::getOpenFileName(m_parent, {}, m_lastOpened);
    if (!name.isEmpty())
        m_lastOpened = name;
    return name;
}

QString QtDialogs::saveFileName() {
    // The program asks about overwriting itself, after it has looked at what is there.
    const QString name = QFileDialog::getSaveFileName(m_parent, {}, m_lastSaved, {}, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty())
        m_lastSaved = name;
    return name;
}

QString QtDialogs::importFileName() {
    const QString name = QFileDialog::getOpenFileName(m_parent, {}, m_lastImported);
    if (!name.isEmpty())
        m_lastImported = name;
    return name;
}

// Sets `filter` to the index of the chosen format, but only when a name is returned; after a
// cancel it keeps the caller's value.
QString QtDialogs::exportFileName(const QString& suggested, const QStringList& filters,
                                  int& filter) {
    QFileDialog dialog(m_parent, text(labels::kExportTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The program asks about overwriting itself, after it has looked at what is there.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    // value() gives an empty string when the remembered index is beyond this list, where at()
    // would fail an assertion.
    const QString selected = filters.value(m_lastExportFilter);
    dialog.selectNameFilter(selected);
    // The suggestion gets the extension of the preselected format appended: "film" with a filter
    // ending in "(*.srt)" becomes "film.srt". It takes precedence over the last exported name.
    if (!suggested.isEmpty()) {
        dialog.setDirectory(QFileInfo(suggested).absolutePath());
        dialog.selectFile(suggested + extensionOfFilter(selected));
    } else if (!m_lastExported.isEmpty()) {
        dialog.setDirectory(QFileInfo(m_lastExported).absolutePath());
        dialog.selectFile(m_lastExported);
    }
    // The name follows the format chosen, as long as it still has an extension of these filters.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        // This is the object name of the name field inside Qt's own file dialog. Where no such
        // field is found, the name simply stays as it is when the format changes.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        QString name = edit->text();
        // With "film.srt" in the field and a "(*.txt)" filter chosen, ".srt" is chopped off and
        // ".txt" added. The first extension that matches ends the search, so a name is changed
        // once at most; a name with none of these extensions is left alone.
        for (const QString& other : filters) {
            const QString extension = extensionOfFilter(other);
            if (!extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive)) {
                name.chop(extension.size());
                edit->setText(name + extensionOfFilter(chosen));
                return;
            }
        }
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString name = dialog.selectedFiles().constFirst();
    m_lastExported = name;
    // indexOf() gives -1 when the dialog reports a filter that is not in the list; that falls back
    // to the first format, so the index is never negative.
    m_lastExportFilter =
        std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    filter = m_lastExportFilter;
    return name;
}

std::optional<int> QtDialogs::chooseSubtitleTrack(const QStringList& tracks, int preselected) {
    bool ok = false;
    // The list is not editable, so the answer is one of the texts in `tracks` and can be turned
    // back into an index.
    const QString chosen =
        QInputDialog::getItem(m_parent, text(labels::kImportTitle), text(labels::kChooseTrack),
                              tracks, preselected, false, &ok);
    if (!ok)
        return std::nullopt;
    return static_cast<int>(tracks.indexOf(chosen));
}

std::optional<int> QtDialogs::chooseRecoveryCopy(const QStringList& columns,
                                                 const QList<QStringList>& rows) {
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QString::fromUtf8(labels::kRecoverTitle.data(),
                                            static_cast<qsizetype>(labels::kRecoverTitle.size())));
    // The widgets belong to the dialog and are deleted with it when it leaves scope, after the
    // chosen row has been read.
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("recoveryCopies"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setAllColumnsShowFocus(true);
    for (const QStringList& row : rows)
        list->addTopLevelItem(new QTreeWidgetItem(row));
    // With no rows this is null and nothing becomes current, so even Open then returns nullopt
    // below.
    list->setCurrentItem(list->topLevelItem(0));
    for (int c = 0; c < columns.size(); ++c)
        list->resizeColumnToContents(c);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a row, as by a double click or Enter, does the same as selecting it and pressing
    // Open.
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(640, 320);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return std::nullopt;
    // The rows are added in order and sorting is not turned on, so the item's place is also its
    // index in `rows`.
    return list->indexOfTopLevelItem(list->currentItem());
}

void QtDialogs::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok, m_parent);
    box.exec();
}
