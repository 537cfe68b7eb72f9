#include "formats/ImportReport.h"

#include "core/Messages.h"

#include <string_view>

namespace {

// The text with its %d standing for `count`.
std::string counted(std::string_view text, int count) {
    std::string out(text);
    if (const auto at = out.find("%d"); at != std::string::npos)
        out.replace(at, 2, std::to_string(count));
    return out;
}

} // namespace

std::string ImportReport::notice() const {
    std::string text = counted(messages::kImportRead, read);
    if (joined > 0)
        text += ' ' + counted(messages::kImportJoined, joined);
    if (cut > 0)
        text += ' ' + counted(messages::kImportCut, cut);
    if (notTaken() > 0) {
        text += ' ' + counted(messages::kImportNotTaken, notTaken()) + " (";
        std::string_view separator;
        for (const auto& [count, reason] :
             {std::pair{withoutTime, messages::kImportWithoutTime},
              std::pair{endsBeforeStart, messages::kImportEndsBeforeStart},
              std::pair{outOfRange, messages::kImportOutOfRange},
              std::pair{unreadable, messages::kImportUnreadable}}) {
            if (count == 0)
                continue;
            text += separator;
            text += counted(reason, count);
            separator = ", ";
        }
        text += ").";
    }
    return text;
}
