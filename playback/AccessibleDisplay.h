#pragma once

class QLabel;
class QString;

// Gives a label whose text keeps changing (a caption, the playback position) a fixed name for
// screen readers. Its text stays readable as the description: a plain accessible name would
// hide it.
void nameDisplay(QLabel* label, const QString& name);
