#pragma once

#include "core/SubtitleEntry.h"
#include "core/storage/TextArena.h"
#include "formats/ImportReport.h"

#include <memory>
#include <vector>

// The cues of a file as entries in UTF-8, ordered by start. The entries borrow their texts from
// `texts`, so they go together.
struct ImportedSubtitles {
    std::unique_ptr<TextArena> texts = std::make_unique<TextArena>();
    std::vector<SubtitleEntry> entries;
    ImportReport report;
};
