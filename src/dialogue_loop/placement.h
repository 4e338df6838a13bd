// Where the dialogue's windows open: the placement rules of the Command
// bar, the Trace bar and the editor windows, as functions of rectangles.
// Every result is the window's outer rectangle (its frame); coordinates are
// those of the parent's client area (the MDI area), which starts below the
// toolbar and ends above the help line, so neither bar is subtracted.
// Remembered rectangles are outer rectangles too.
#pragma once

#include <optional>

#include "platform_layer/gui/event.h"

namespace velmor::dialogue {

// A remembered rectangle, when remembering is on and one exists.
using Remembered = std::optional<gui::Rect>;

// The Command bar: `bar` keeps its size, its left edge
// a hundredth of the client width in, its bottom a hundredth of the client
// height above the message window `msg`; `remembered`, the commrect kept
// for a maximised parent, is taken as it stands when there is one.
gui::Rect calc_commdlg_rect(const gui::Rect& client, const gui::Rect& msg, const gui::Rect& bar,
                            const Remembered& remembered);

// The description window in record mode (the right half) and the text
// object window (the left half): `maximised_memory` is the commrect when the
// parent is maximised, `normal_memory` the rect when it is not.
gui::Rect calc_edit_rect(const gui::Rect& client, bool maximised, const Remembered& maximised_memory,
                         const Remembered& normal_memory);
gui::Rect calc_obj_rect(const gui::Rect& client, bool maximised, const Remembered& maximised_memory,
                        const Remembered& normal_memory);
// The command window: from 1/2.6 of the width to the message window's right
// edge, from 1/2.34 of the height above the bottom down to the bottom of the
// Command bar (a hundredth of the height above the message window), so that
// it covers no other window of the dialogue.
gui::Rect calc_comm_rect(const gui::Rect& client, const gui::Rect& msg, const Remembered& maximised_memory);
// The separate editor and a description window outside record mode.
gui::Rect calc_full_rect(const gui::Rect& client);

}  // namespace velmor::dialogue
