// The parts of the dialogue driver that its own sources share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "dialogue_loop/dialogue.h"
#include "grammar/dictionary_words.h"
#include "grammar/parse.h"
#include "term_conversion/conversion.h"
#include "platform_layer/core/output.h"

namespace velmor::dialogue {

// The tokenizer's word source during a peer run: the dictionary, but an
// unknown word is refused instead of opening the add-word dialogue on this
// side for the peer's text, and the peer is told which word it was.
class NoDialogWords final : public grammar::WordSource {
 public:
  NoDialogWords(grammar::WordSource& words, Dialogue& d) : words_(words), d_(d) {}
  const std::vector<lexicon::Reading>& lookup(std::string_view w) override { return words_.lookup(w); }
  bool is_name(std::string_view w) override { return words_.is_name(w); }
  bool add_word(std::string_view as_typed) override {
    d_.chk_write_inet("#msg(\"Unknown word: " + std::string(as_typed) + "\")");
    return false;
  }

 private:
  grammar::WordSource& words_;
  Dialogue& d_;
};

struct Dialogue::RunState {
  RunState(Dialogue& d, lexicon::Dictionary& dic)
      : forms(dic), words(dic, d.questions(), d.output()), peer_words(words, d),
        parser(d.readings_, d.semantics(), forms,
               [](const grammar::sent& s) { return conv::sent_list(s); }) {}

  grammar::DictionaryForms forms;
  grammar::DictionaryWords words;
  NoDialogWords peer_words;
  grammar::SentenceParser parser;
  // The kind of the innermost run: true for a peer run.
  bool peer = false;
  // Whether this run has told its Break already.
  bool break_told = false;
  // The answer file while it is the current output, and the device it
  // replaced.
  std::unique_ptr<core::FileSink> ansfil;
  core::OutputSink* before_ansfil = nullptr;
  // The name the answer file was opened by. Between answering steps the
  // file is kept open under it, and the next step writes there again while
  // the name still leads to that file: opening and emptying it anew for
  // every question costs more than a short question does (the file system
  // writes a file emptied at its opening out to the disk at its close).
  std::filesystem::path ansfil_name;
  std::unique_ptr<core::FileSink> kept_ansfil;
  // From the opening of the answer file to the answering step's end (its
  // show_answers, or drop_ansstream): the work folder it was found in.
  bool ansfil_step = false;
  std::string ansfil_folder;
  // The name "answer.txt" of that folder as make_wf_name gives it, made
  // once for the folder rather than for every question.
  std::filesystem::path ansfil_wf_name;
  // How many bytes of the answer file the answer window shows, and the
  // window's revision then: what show_answers may append to.
  std::size_t shown_bytes = 0;
  gui::WindowId shown_window = 0;
  int shown_revision = -1;
};

}  // namespace velmor::dialogue
