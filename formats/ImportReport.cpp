/*
 * Turns the counts and tracks an import gathered into the single notice the user reads. The notice
 * is built front to back from message templates, whose placeholder the two helpers fill in. Track
 * descriptions feed the same text, so a track reads alike whether it was taken or passed over.
 */
#include "formats/ImportReport.h"

#include "core/Messages.h"

#include <string_view>

namespace {

// The text with its %d standing for `count`.
std::string counted(std::string_view text, int count) {
    std::string out(text);
    // Only the first placeholder is replaced, and a text without one comes back unchanged.
    if (const auto at = out.find("%d"); at != std::string::npos)
        out.replace(at, 2, std::to_string(count));
    return out;
}

// The text with its %s standing for `what`.
std::string naming(std::string_view text, std::string_view what) {
    std::string out(text);
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, what);
    return out;
}

} // namespace

// Number 2 with language "eng" and title "Signs" gives "2 (eng, Signs)"; with both empty it is
// just "2", without brackets.
std::string SubtitleTrack::description() const {
    std::string text = std::to_string(number);
    std::string about = language;
    if (!title.empty())
        about += (about.empty() ? "" : ", ") + title;
    if (!about.empty())
        text += " (" + about + ")";
    return text;
}

std::string ImportReport::notice() const {
    std::string text;
    if (trackTaken) {
        text = naming(messages::kImportTrackTaken, trackTaken->description()) + ' ';
        std::string others;
        for (const SubtitleTrack& track : otherTracks)
            others += (others.empty() ? "" : ", ") + track.description();
        if (!others.empty())
            text += naming(messages::kImportOtherTracks, others) + ' ';
    }
    text += counted(messages::kImportRead, read);
    if (joined > 0)
        text += ' ' + counted(messages::kImportJoined, joined);
    if (cut > 0)
        text += ' ' + counted(messages::kImportCut, cut);
    if (notTaken() > 0) {
        text += ' ' + counted(messages::kImportNotTaken, notTaken()) + " (";
        std::string_view separator;
        // These must be the same five counts that notTaken() adds up, or the total would disagree
        // with the reasons in brackets.
        for (const auto& [count, reason] :
             {std::pair{withoutTime, messages::kImportWithoutTime},
              std::pair{endsBeforeStart, messages::kImportEndsBeforeStart},
              std::pair{outOfRange, messages::kImportOutOfRange},
              std::pair{unreadable, messages::kImportUnreadable},
              std::pair{drawings, messages::kImportDrawings}}) {
            if (count == 0)
                continue;
            text += separator;
            text += counted(reason, count);
            // Set only after a reason is written, so skipped zero counts leave no stray comma.
            separator = ", ";
        }
        text += ").";
    }
    return text;
}
