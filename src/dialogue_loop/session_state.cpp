// The text cursor and block accessors of the session store.
#include "dialogue_loop/session_state.h"

#include <charconv>

namespace velmor::dialogue {

int get_pos(const SessionFacts& s) {
  auto p = s.first<pos>();
  return p ? p->offset : 0;
}

void shift_pos1(SessionFacts& s, int n) {
  // Each pending flag cancels just one shift, whatever n is: with two flags set, the next two
  // calls leave the cursor alone and the third moves it.
  if (s.remove_first<not_shift_pos_flag>()) return;
  s.replace(pos{get_pos(s) + n});
}

std::optional<int> get_cycle_pos(const SessionFacts& s, const std::string& name) {
  // The label must match exactly; nullopt keeps an unknown cycle apart from one stored at offset
  // 0.
  auto c = s.first<cycle_pos>([&](const cycle_pos& f) { return f.label == name; });
  if (!c) return std::nullopt;
  return c->offset;
}

std::optional<int> get_end_cycle_pos(const SessionFacts& s, const std::string& name) {
  auto c = s.first<end_cycle_pos>([&](const end_cycle_pos& f) { return f.label == name; });
  if (!c) return std::nullopt;
  return c->offset;
}

int get_err_pos(const SessionFacts& s) {
  auto p = s.first<err_pos>();
  return p ? p->offset : 0;
}

std::string get_block_flag(const SessionFacts& s) {
  auto b = s.first<block_flag>();
  return b ? b->label : std::string();
}

bool get_block_flags(const SessionFacts& s, FunctionRef<bool(const std::string&)> k) {
  // A stop inside a block must return here, or k would be called once more with the empty label.
  if (s.for_each<block_flag>([&](const block_flag& b) { return k(b.label); })) return true;
  return k(std::string());
}

std::string make_if_flag(SessionFacts& s) {
  std::string level = "1";
  if (auto f = s.first<if_flag>()) {
    int n = 0;
    const std::string& t = f->level;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole level must parse: "2" gives "3", while "2a", an empty level or INT32_MAX, which
    // could not be incremented, gives "1".
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty() && n < INT32_MAX)
      level = std::to_string(n + 1);
  }
  // Added at the front so that the next call's first() finds it: nested calls give "1", "2", "3".
  s.add_front(if_flag{level});
  return level;
}

}  // namespace velmor::dialogue
