#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class MediaAnalysis;
class SubtitleDocument;

// The video's time drawn left to right: the waveform of its sound or its sonogram, the entries
// as shaded spans with their text, keyframes and scene cuts, and the playback position.
//
// A click moves the position there; a drag across it chooses a span; a drag of an entry's edge
// retimes the entry; the wheel zooms around the pointer, and with Shift (or sideways) scrolls;
// a drag with the right or middle button moves the view. It only asks, through its signals:
// the window that owns it does the work. The position line moves on a clock of its own between
// the player's reports while playing, and only while the view is shown.
class TimelineView : public QWidget {
    Q_OBJECT
public:
    explicit TimelineView(const SubtitleDocument& document, QWidget* parent = nullptr);

    // The analysis whose results are drawn, or none; it must outlive its use here.
    void setAnalysis(const MediaAnalysis* analysis);
    void setShotChanges(std::vector<double> keyframes, std::vector<double> sceneCuts);
    // Seconds the video lasts, as far as known; the view scrolls that far.
    void setDuration(double seconds);
    // Something drawn has changed: new peaks, new entries.
    void contentChanged();

    void setPosition(double seconds);
    void setPlaying(bool playing);
    // The position line, moving on between the player's reports while playing.
    double shownPosition() const;
    void setFollowing(bool following);
    void setSonogramShown(bool shown);
    // Entries by index, from `first` to `last`; none when first is below 0.
    void showSelection(int first, int last);
    int selectedEntry() const { return m_selectedFirst; }

    double viewStart() const { return static_cast<double>(m_firstPixel) * m_secondsPerPixel; }
    double secondsPerPixel() const { return m_secondsPerPixel; }
    void setView(double start, double secondsPerPixel);
    // The end of what can be scrolled to.
    double timelineEnd() const;
    int xOf(double seconds) const;
    double secondsAt(double x) const;

signals:
    void positionRequested(double seconds);
    void spanChosen(double start, double finish);
    void retimeRequested(int index, double start, double finish);
    void entryClicked(int index);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Pressed, Span, StartEdge, FinishEdge, View };

    // The entries from the first that finishes at or after `seconds` on.
    int firstEntryFinishingFrom(double seconds) const;
    // The entry whose edge lies within reach of x, and which edge; -1 for none.
    int edgeAt(int x, bool& isStart) const;
    // The entry after `index` that reaches past pixel column `x`, where entry `index` ends:
    // those before it draw nowhere else, so a redraw costs as many entries as there are columns.
    int nextEntryPastColumn(int index, int x) const;
    int entryAt(double seconds) const;
    // Where an edge being dragged may go: after the previous entry and before the next.
    double allowedEdge(double seconds) const;
    void keepPositionInView();
    void updateAnimation();

    // Brings the background up to date, moving what it still shows and drawing only the rest.
    void updateBackground();
    void drawBackground(const QRect& strip);
    void drawWaveform(QPainter& painter, const QRect& area, const QRect& strip) const;
    void drawSonogram(QPainter& painter, const QRect& area, const QRect& strip) const;
    void drawRuler(QPainter& painter, const QRect& strip) const;
    void drawEntries(QPainter& painter, const QRect& area, const QRect& strip) const;

    const SubtitleDocument& m_document;
    const MediaAnalysis* m_analysis = nullptr;
    std::vector<double> m_keyframes;
    std::vector<double> m_sceneCuts;
    double m_duration = 0;

    // The view starts at a whole pixel of its scale, so scrolling moves what is drawn by whole
    // pixels, and only the pixels that come into view are drawn anew.
    std::int64_t m_firstPixel = 0;
    double m_secondsPerPixel = 0.01;
    bool m_following = false;
    bool m_sonogramShown = false;
    int m_selectedFirst = -1;
    int m_selectedLast = -1;

    double m_position = 0;
    bool m_playing = false;
    QElapsedTimer m_sinceReport;
    QTimer m_frameTimer;

    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    double m_pressSeconds = 0;
    double m_pressViewStart = 0;
    double m_dragSeconds = 0;
    // The entry whose edge the press was near, if any, and which edge.
    int m_dragEntry = -1;
    bool m_dragFromStart = false;

    // What lies under the position line and the selection, drawn again only when it changes.
    QPixmap m_background;
    bool m_backgroundValid = false;
    std::int64_t m_backgroundFirstPixel = 0;
    double m_backgroundSecondsPerPixel = 0;
    std::array<QRgb, 256> m_colours{};
};
