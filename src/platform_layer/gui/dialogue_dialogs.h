// The dialogue's own modal dialogs, registered as custom dialogs of the Qt
// questions:
//   "add_word"    "Unknown word": "&Add word to dictionary" accepts,
//                 "&Continue dialogue" (and the close box) cancels.
//   "check_forms" "Check forms": lists fields["lines"] (one item a line);
//                 "&Yes" accepts, "&No" cancels.
//   "myinpline"   the caller's title, fields["prompt"] above an edit line
//                 holding fields["text"]: "&OK" gives the edited "text".
//   "connect"     "Connect as": fields "role" ("client" or "server", Client
//                 chosen at first whatever the field says), "host", "port"
//                 and "allow" ("1": a peer may run its texts as dialogue
//                 here); "&OK" gives them as edited.
//   "font"        a font choice from fields "family" and "size": gives the
//                 chosen "family" and "size" (points).
// Every Qt questions object has them from its construction.
#pragma once

#include "platform_layer/gui/questions.h"

namespace velmor::gui {

void registerDialogueDialogs(QtQuestions& q);

}  // namespace velmor::gui
