#pragma once

#include "ui/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

// Answers the boxes from scripts and keeps a log of what was shown, as "kind: text".
class FakeDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override { log << "message: " + text; }
    bool confirm(const QString& text) override {
        log << "confirm: " + text;
        return next(confirmAnswers, false);
    }
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& text) override {
        log << "input: " + caption + " | " + prompt + " | " + text;
        if (whileAsking)
            whileAsking();
        return next(inputAnswers, std::optional<QString>());
    }
    QString openFileName() override {
        log << "open";
        if (whileChoosing)
            whileChoosing();
        return next(openAnswers, QString());
    }
    QString saveFileName() override {
        log << "save";
        if (whileChoosing)
            whileChoosing();
        return next(saveAnswers, QString());
    }
    QString importFileName() override {
        log << "import";
        if (whileChoosing)
            whileChoosing();
        return next(importAnswers, QString());
    }
    QString exportFileName(const QString& suggested, const QStringList& filters,
                           int& filter) override {
        log << "export: " + filters.join(";;") +
                   (suggested.isEmpty() ? QString() : " | suggesting " + suggested);
        if (whileChoosing)
            whileChoosing();
        const auto [name, chosen] = next(exportAnswers, std::pair<QString, int>());
        filter = chosen;
        return name;
    }
    std::optional<int> chooseSubtitleTrack(const QStringList& tracks, int preselected) override {
        log << "track: " + tracks.join(" | ") + " | chosen " + QString::number(preselected);
        return next(trackAnswers, std::optional<int>(preselected));
    }
    std::optional<int> chooseRecoveryCopy(const QStringList& columns,
                                          const QList<QStringList>& rows) override {
        log << "recover: " + columns.join(" | ");
        for (const QStringList& row : rows)
            log << "  " + row.join(" | ");
        if (whileChoosing)
            whileChoosing();
        return next(recoveryAnswers, std::optional<int>());
    }
    void showError(const QString& text) override { log << "error: " + text; }

    QStringList log;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> importAnswers;
    // A name and the index of the filter chosen with it.
    std::deque<std::pair<QString, int>> exportAnswers;
    std::deque<std::optional<int>> recoveryAnswers;
    // Unanswered, the track chosen at first.
    std::deque<std::optional<int>> trackAnswers;
    // Runs while the input box is open, e.g. to let the video play on meanwhile.
    std::function<void()> whileAsking;
    // Runs while a file dialog or the recovery copies' box is open, e.g. to look at what a
    // command did before asking.
    std::function<void()> whileChoosing;

private:
    template <class T>
    static T next(std::deque<T>& answers, T otherwise) {
        if (!answers.empty()) {
            otherwise = std::move(answers.front());
            answers.pop_front();
        }
        return otherwise;
    }
};
