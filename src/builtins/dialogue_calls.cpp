// Control of the running dialogue (stop, tell, goto, repeat_on,
// repeat_off, trace), the input and note dialogs, and the text of a term.
#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "dialogue_loop/dialogue.h"
#include "knowledge_base/engine.h"
#include "program_state/program_state.h"

namespace velmor::builtins {

namespace {

// The longest answer the input dialog gives, in characters.
constexpr std::size_t kMaxAnswerChars = 499;

// The first `n` characters of a UTF-8 text.
std::string first_chars(const std::string& s, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) return s.substr(0, i);
  }
  return s;
}

// chk_label: the occurrence of the label at the 1-based `start`, ending
// just before `end`, stands as the comment "%Label.".
bool chk_label(const std::string& text, std::size_t start, std::size_t end) {
  return end <= text.size() && text[end - 1] == '.' && start >= 2 && text[start - 2] == '%';
}

// The English text of an engine term: its stored form (an unbound cell
// named "@" and a number) written by the writers' term-to-text.
std::optional<std::string> term_text(Builtins& b, kb::Heap& h, kb::term t) {
  if (b.engine == nullptr || !b.env.sterm_text) return std::nullopt;
  const kb::Heap::Mark m = h.mark();
  const auto stored = b.engine->to_stored(t, h.fresh());
  h.undo(m);
  if (!stored) return std::nullopt;
  return b.env.sterm_text(*stored);
}

}  // namespace

VELMOR_BUILTIN(stop) {
  if (!match(h, args, {})) return std::nullopt;
  b.env.dialogue.session().add(dialogue::edit_flag{});
  return h.str("");
}

VELMOR_BUILTIN(tell) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  const std::string chain = need_text(h, (*a)[0]);
  if (!b.env.tell) return std::nullopt;
  b.env.tell(chain);
  return h.str("");
}

VELMOR_BUILTIN(goto) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  const std::string label = need_text(h, (*a)[0]);
  // An empty label would be found at every position without moving on.
  if (label.empty()) return std::nullopt;
  // The text of the running dialogue: the peer's during a peer run.
  std::optional<std::string> text;
  if (peer_run(b)) {
    if (auto t = b.env.state.main_facts.first<state::tmp_str2>()) text = std::move(t->text);
  } else if (auto t = b.env.state.main_facts.first<state::tmp_str1>()) {
    text = std::move(t->text);
  }
  if (!text) return std::nullopt;
  const std::string& t = *text;
  // The first occurrence that stands as its label comment wins; the search
  // goes on behind each one that does not.
  std::size_t from = 0;
  for (;;) {
    const std::size_t found = t.find(label, from);
    if (found == std::string::npos) return std::nullopt;
    const std::size_t start = found + 1, end = start + label.size();
    b.facts.replace(search_pos{static_cast<int>(end)});
    if (chk_label(t, start, end)) {
      dialogue::SessionState& s = b.env.dialogue.session();
      s.replace(dialogue::pos{static_cast<int>(end)});
      s.replace(dialogue::not_shift_pos_flag{});
      return h.str("");
    }
    from = end - 1;
  }
}

VELMOR_BUILTIN(repeat_on) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  std::string id = need_text(h, (*a)[0]);
  b.facts.remove_all<repfun_flag>([&](const repfun_flag& f) { return f.id == id; });
  b.facts.add(repfun_flag{std::move(id)});
  return h.str("");
}

VELMOR_BUILTIN(repeat_off) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  const std::string id = need_text(h, (*a)[0]);
  b.facts.remove_all<repfun_flag>([&](const repfun_flag& f) { return f.id == id; });
  return h.str("");
}

VELMOR_BUILTIN(trace) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  const std::string mode = need_text(h, (*a)[0]);
  dialogue::SessionState& s = b.env.dialogue.session();
  if (mode == "on") {
    s.replace(dialogue::trace_flag{});
  } else if (mode == "off") {
    s.remove_all<dialogue::trace_flag>();
  } else {
    return std::nullopt;
  }
  return h.str("");
}

VELMOR_BUILTIN(ask) {
  const auto a = match(h, args, {Want::s, Want::s, Want::s});
  if (!a) return std::nullopt;
  const std::string title = need_text(h, (*a)[0]), prompt = need_text(h, (*a)[1]),
                    initial = need_text(h, (*a)[2]);
  const auto answer = b.env.state.questions().getString(title, prompt, initial);
  if (!answer) return std::nullopt;
  return h.str(first_chars(*answer, kMaxAnswerChars));
}

VELMOR_BUILTIN(note) {
  const auto a = match(h, args, {Want::any, Want::any});
  if (!a) return std::nullopt;
  const auto title = term_text(b, h, (*a)[0]);
  if (!title) return std::nullopt;
  const auto text = term_text(b, h, (*a)[1]);
  if (!text) return std::nullopt;
  // Shown as the writer writes a part: each with a blank in front.
  b.env.state.questions().note(" " + *title, " " + *text);
  return h.str("");
}

VELMOR_BUILTIN(to_str) {
  const auto a = match(h, args, {Want::any});
  if (!a) return std::nullopt;
  const auto text = term_text(b, h, (*a)[0]);
  if (!text || text->empty()) return std::nullopt;
  return h.str(*text);
}

}  // namespace velmor::builtins
