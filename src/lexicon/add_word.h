// The add-word dialogue: offers to add a word the dictionary lacks, takes
// its base form and parts of speech, the doubling of its final consonant
// and corrections of its forms, and stores it. The code "name" among the
// parts puts the word in the dictionary's names list.
//
// Questions go through gui::Questions. The three dialogs of the dialogue
// driver are asked as custom dialogs:
//   "add_word"    title "Unknown word", fields {"word"}: accepted means
//                 "&Add word to dictionary", cancelled "&Continue dialogue".
//   "myinpline"   the caller's title, fields {"prompt", "text"} with "text"
//                 the initial text: accepted gives the final "text";
//                 cancelled counts as the empty string.
//   "check_forms" title "Check forms", fields {"word", "part", "lines"}
//                 with the list lines joined by "\n": accepted means "&Yes",
//                 cancelled "&No".
// The doubling question is the list "Choose" (Yes, No, Help) and the
// pronoun group the string dialog.
#pragma once

#include <string>

#include "lexicon/dictionary.h"
#include "platform_layer/core/output.h"
#include "platform_layer/gui/questions.h"

namespace velmor::lexicon {

// add_w: runs the dialogue for `word` as typed (case kept). Returns true
// when the conversation ran, whatever it stored: the caller looks the word
// up again. Returns false when the user declined to add the word: the
// caller then sets edit_flag (exactly one) and stops the run.
// Explanations and form lists go to `out`, each after a new line. The
// word and typed forms are stored lower-case, as lookups see them.
bool add_w(Dictionary& dic, gui::Questions& questions, core::OutputRouter& out,
           const std::string& word);

}  // namespace velmor::lexicon
