// What the screens say after a save of the open project failed: whether the project file on disk holds
// the change, why the save failed, and what the user can do about it. One wording for every screen, so
// that a failed save reads the same wherever it happens.
#pragma once

#include "project_document.h"

#include <string>
#include <string_view>

namespace murtesk {

// Why a write failed (an errno value; 0 when not known) and what to do about it first, ending in "から" so
// that the step that follows can be named after it: "ディスクの空き容量が足りません．空きを作ってから".
std::string WriteFailureCause(int error);

// The words after a save that failed, on a screen that carries on: the change is not saved yet (or it is in
// the project file but may not be on the disk), why, and that `again` (the step that saves again, such as
// "「戻る」を押す") saves it again.
std::string NotSavedText(const SaveResult& result, std::string_view again);

}  // namespace murtesk
