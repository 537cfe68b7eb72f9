#pragma once

#include "core/Retiming.h"

struct CommandContext;

// Selects the entry's row and moves the video to its start.
void goToEntry(CommandContext& context, int index);
// Gives the entry new times in its place, or tells why not.
void retimeEntry(CommandContext& context, int index, double start, double finish);
// The entries of the selected rows; empty when none of them holds one.
EntryRange selectedEntries(const CommandContext& context);
