#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class MpvSession;
class TransportBar;

// The picture of a session, drawn in software on the GUI thread, with the transport bar along its
// bottom. Nothing is drawn in a native window, so sibling widgets created after it (the caption
// strips) stay on top of the picture. It must be destroyed before its session.
class VideoSurface : public QWidget {
    Q_OBJECT

public:
    explicit VideoSurface(MpvSession& session, QWidget* parent = nullptr);

    TransportBar* transportBar() const { return m_bar; }
    // The area above the transport bar, in this widget's coordinates.
    QRect pictureRect() const;
    // Text over the picture, e.g. why a file cannot be played; empty for none.
    void setMessage(const QString& message);
    // Black until the next frame comes.
    void clearFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct FreeDeleter {
        void operator()(unsigned char* data) const;
    };

    void renderFrame(bool force);

    MpvSession& m_session;
    std::unique_ptr<unsigned char[], FreeDeleter> m_pixels;
    QImage m_frame;
    bool m_hasFrame = false;
    QString m_message;
    TransportBar* m_bar = nullptr;
};
