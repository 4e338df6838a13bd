// The template test of one stored record, the search step through chain
// "general", the search loop and the reaction to the browse keys.
#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "platform_layer/core/text_case.h"
#include "record_db/record_db.h"
#include "record_db/record_terms.h"
#include "record_db/template_match.h"

namespace velmor::record_db {

using facts::TermKind;

namespace {

std::optional<std::vector<std::string>> strings_of(const Term& sl) {
  if (!sl.is_compound("sl", 1) || !sl.args()[0].is(TermKind::List)) return std::nullopt;
  std::vector<std::string> out;
  for (const Term& t : sl.args()[0].items()) {
    if (!t.is(TermKind::Str)) return std::nullopt;
    out.push_back(t.text());
  }
  return out;
}

const std::string* text_of(const Term& s) {
  if (!s.is_compound("s", 1) || !s.args()[0].is(TermKind::Str)) return nullptr;
  return &s.args()[0].text();
}

}  // namespace

bool RecordStore::interval_applies(std::string_view field, std::string& param) const {
  // comparison(Field, Param, "interval"); the order of Kind and Field in the
  // settings file is taken either way round.
  auto c = env_.cfg.first<st::comparison>([&](const st::comparison& f) {
    return (f.field == "interval" && f.kind == field) || (f.kind == "interval" && f.field == field);
  });
  if (!c) return false;
  param = c->a;
  return true;
}

bool RecordStore::templ_m(const Term& templ, const Term& rec) {
  if (!templ.is_compound("tmpl", 2) || !templ.args()[0].is(TermKind::Str)) return false;
  const Term& objs = templ.args()[1];
  if (!objs.is(TermKind::List) || objs.items().size() != 1 || !objs.items()[0].is(TermKind::List)) return false;
  auto d = decode(rec);
  if (!d || !compare_str(templ.args()[0].text(), d->type)) return false;
  for (const Term& t : objs.items()[0].items()) {
    auto tp = read_pr(t);
    if (!tp) return false;
    const std::string tname = core::to_lower(tp->name);
    bool ok = false;
    if (tp->type == "string" && text_of(tp->value)) {
      const std::string& pattern = *text_of(tp->value);
      std::string param;
      std::optional<std::string> interval;
      if (interval_applies(tname, param)) interval = param;
      ok = pattern.empty();
      for (std::size_t i = 0; !ok && i < d->props.size(); ++i) {
        const Prop& p = d->props[i];
        const std::string* text = p.type == "string" ? text_of(p.value) : nullptr;
        ok = text && core::to_lower(p.name) == tname && compare_str1(interval, pattern, *text);
      }
    } else if (auto items = tp->type == "list" ? strings_of(tp->value) : std::nullopt) {
      ok = items->empty();
      for (std::size_t i = 0; !ok && i < d->props.size(); ++i) {
        const Prop& p = d->props[i];
        auto ritems = p.type == "list" ? strings_of(p.value) : std::nullopt;
        ok = ritems && core::to_lower(p.name) == tname && compare_strlist(*items, *ritems);
      }
    }
    if (!ok) return false;
  }
  env_.main.remove_all<st::del_flag>();
  return true;
}

bool RecordStore::test(const Term& templ, Ref ref) {
  try {
    return templ_m(templ, bib().term(ref));
  } catch (const extdb::RefError&) {
    return false;
  }
}

bool RecordStore::get_first_term() {
  auto first = bib().chain_first("general");
  if (!first) return false;
  env_.main.replace(st::current_ref{first->value()});
  return true;
}

bool RecordStore::check_next(const Term& templ, Ref ref, std::string_view dir) {
  auto& m = env_.main;
  const bool deleted = m.contains<st::del_flag>();
  auto accept = [&](Ref r) {
    m.replace(st::prev_search_ref{r.value()});
    return true;
  };
  auto move_and_test = [&](Ref r) {
    m.replace(st::current_ref{r.value()});
    return test(templ, r) && accept(r);
  };
  auto neighbour = [&](bool down) -> std::optional<Ref> {
    try {
      return down ? bib().chain_next(ref) : bib().chain_prev(ref);
    } catch (const extdb::RefError&) {
      return std::nullopt;  // the record at ref is gone
    }
  };

  if (!deleted && !env_.search_flags.contains<st::next_flag>()) {
    env_.search_flags.add(st::next_flag{});
    if (test(templ, ref)) return accept(ref);
  }
  if (dir == "down" || dir == "up") {
    const bool down = dir == "down";
    // After a deletion the step goes to the neighbour noted then, once;
    // from there on it walks the chain as from any record.
    if (deleted) {
      if (down) {
        if (auto n = m.first<st::next_ref>()) {
          m.remove_all<st::next_ref>();
          return move_and_test(Ref(n->ref));
        }
      } else if (auto p = m.first<st::prev_ref>()) {
        m.remove_all<st::prev_ref>();
        return move_and_test(Ref(p->ref));
      }
    }
    if (auto s = neighbour(down)) return move_and_test(*s);
  } else if (dir == "end" || dir == "home") {
    auto r = dir == "end" ? bib().chain_last("general") : bib().chain_first("general");
    if (r) {
      m.replace(st::current_ref{r->value()});
      if (dir == "home") env_.search_flags.remove_all<st::next_flag>();
      return accept(*r);
    }
  }
  if (state::chk_mode(m, "export") || state::chk_mode(m, "mark") || state::chk_mode(m, "pexa")) {
    m.replace(st::end_flag{});
    return true;
  }
  if (auto p = m.first<st::prev_search_ref>()) {
    m.replace(st::current_ref{p->ref});
    beep();
    return true;
  }
  m.replace(st::end_flag{});
  beep();
  return true;
}

std::optional<Ref> RecordStore::templ_s(const Term& templ, std::string_view dir) {
  env_.main.remove_all<st::end_flag>();
  for (;;) {
    auto cur = env_.main.first<st::current_ref>();
    if (!cur) return std::nullopt;
    if (check_next(templ, Ref(cur->ref), dir)) return Ref(env_.main.first<st::current_ref>()->ref);
  }
}

void RecordStore::key_react(Key key) {
  auto& m = env_.main;
  const bool deleted = m.contains<st::del_flag>();
  auto cur = m.first<st::current_ref>();
  switch (key.kind) {
    case Key::cr:
      if (state::chk_mode(m, "search")) return;
      break;
    case Key::fkey:
      if (key.number != 4 || deleted || !cur) break;
      if (current.unreadable) {
        env_.questions.error("Update", "This record could not be read, so it is not written over.");
        break;
      }
      update_rec(Ref(cur->ref));
      update_oldvals();
      return;
    case Key::del: {
      if (deleted) break;
      if (!state::yes_no_bib(env_.questions, "Delete current record ?") || !cur) break;
      const Ref r(cur->ref);
      m.remove_all<st::prev_ref>();
      m.remove_all<st::next_ref>();
      if (auto p = bib().chain_prev(r)) m.add(st::prev_ref{p->value()});
      if (auto n = bib().chain_next(r)) m.add(st::next_ref{n->value()});
      m.replace(st::del_flag{});
      delete_rec(r);
      read_value(r);
      return;
    }
    case Key::up:
    case Key::down:
    case Key::esc:
      return;
    case Key::chr:
      if (key.c != ' ' || deleted) break;
      if (current.mark == "1")
        unmark_current();
      else
        mark_current();
      return;
    case Key::other:
      break;
  }
  beep();
}

}  // namespace velmor::record_db
