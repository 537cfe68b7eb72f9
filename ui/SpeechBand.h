#pragma once

#include <QRect>

class QPainter;
class SpeechActivity;

// The band along the bottom of the timeline's sound that shows where someone speaks.
QRect speechBandOf(const QRect& soundArea, const QRect& strip);

// Draws the band over `band`, whose left edge shows `firstSeconds`, at `secondsPerPixel`. A
// pixel reads a handful of frames however far the view is zoomed out, so drawing costs what
// the pixels do.
void drawSpeechBand(QPainter& painter, const SpeechActivity& speech, const QRect& band,
                    double firstSeconds, double secondsPerPixel);
