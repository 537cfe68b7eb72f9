#pragma once

#include "core/Synchronise.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class SubtitleDocument;
class VideoFacts;

// Synchronises the whole list to the speech of the open video, or to a subtitle file timed right
// for it: shows what it found (each part's offset, the frame-rate ratio, how well speech and
// entries agree, as a figure and a small picture) and changes nothing until Apply.
class SynchroniseDialog : public QDialog {
    Q_OBJECT
public:
    struct Subject {
        const SubtitleDocument& document;
        VideoFacts& video;
        // Asks for the reference file's name; empty when cancelled.
        std::function<QString()> chooseReference;
        // The speech a reference file stands for; raises, with the user's message, when it
        // cannot be read.
        std::function<std::vector<std::uint8_t>(const QString&)> readReference;
    };

    explicit SynchroniseDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; the new times when it is closed with Apply, else nothing.
    std::optional<std::vector<NewTimes>> ask(const Subject& subject);

private:
    // Searches again against the chosen speech, once it is there.
    void search();
    void chooseReference();
    void videoProgressed();
    void show(const Synchronisation& sync, const std::vector<std::uint8_t>& speech);
    void clearFindings(const QString& status);

    const Subject* m_subject = nullptr;
    QRadioButton* m_videoRadio;
    QRadioButton* m_referenceRadio;
    QLineEdit* m_referenceEdit;
    QPushButton* m_chooseButton;
    QLabel* m_statusLabel;
    QProgressBar* m_progress;
    QTreeWidget* m_partsView;
    QLabel* m_ratioLabel;
    QLabel* m_agreementLabel;
    QLabel* m_pictureLabel;
    QPushButton* m_applyButton;
    QPushButton* m_cancelButton;
    // The reference's speech, once read.
    std::vector<std::uint8_t> m_referenceSpeech;
    // What Apply takes.
    std::vector<NewTimes> m_times;
    bool m_waitingForSound = false;
};
