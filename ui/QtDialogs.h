/*
 * Carries out the Dialogs interface with Qt's modal boxes, holding between calls just the parent
 * window and the last choices made in the file dialogs.
 */
#pragma once

#include "ui/Dialogs.h"

class QWidget;

class QtDialogs : public Dialogs {
public:
    /* The window is borrowed, not owned: it must stay alive as long as dialogs are opened over it. */
    void setParentWindow(QWidget* window) { m_parent = window; }

    void showMessage(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& text) override;
    QString openFileName() override;
    QString saveFileName() override;
    QString importFileName() override;
    QString exportFileName(const QString& suggested, const QStringList& filters,
                           int& filter) override;
    std::optional<int> chooseSubtitleTrack(const QStringList& tracks, int preselected) override;
    std::optional<int> chooseRecoveryCopy(const QStringList& columns,
                                          const QList<QStringList>& rows) override;
    void showError(const QString& text) override;

private:
    QWidget* m_parent = nullptr;
    QString m_lastOpened;
    QString m_lastSaved;
    QString m_lastImported;
    QString m_lastExported;
    /* An index into the filters given to exportFileName(), so it stands for the same format only
       while callers keep their order. */
    int m_lastExportFilter = 0;
};
