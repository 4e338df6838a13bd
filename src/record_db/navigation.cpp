// The template test of one stored record, the search step through chain
// "general", the search loop and the reaction to the browse keys.
#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "program_state/text_utils.h"
#include "platform_layer/core/text_case.h"
#include "platform_layer/extdb/term_codec.h"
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

CompiledTemplate RecordStore::compile(const Term& templ) const {
  CompiledTemplate c;
  if (!templ.is_compound("tmpl", 2) || !templ.args()[0].is(TermKind::Str)) return c;
  const Term& objs = templ.args()[1];
  if (!objs.is(TermKind::List) || objs.items().size() != 1 || !objs.items()[0].is(TermKind::List)) return c;
  c.type = core::to_lower(templ.args()[0].text());
  if (auto sep = env_.cfg.first<st::listsep>(); sep && !sep->sep.empty()) c.listsep = sep->sep;
  for (const Term& t : objs.items()[0].items()) {
    auto tp = read_pr(t);
    if (!tp) return c;
    CompiledTemplate::Test test;
    test.name = core::to_lower(tp->name);
    if (const std::string* pattern = text_of(tp->value); pattern && tp->type == "multiline") {
      // A multi-line field is matched line by line, as a list is: the
      // template's lines (or items) each match one line of the value.
      test.list = true;
      for (std::string& i : state::str_strlist(core::to_lower(*pattern), c.listsep)) test.items.push_back(std::move(i));
      test.any = test.items.empty();
    } else if (pattern) {
      test.pattern = core::to_lower(*pattern);
      test.any = test.pattern.empty();
      if (std::string param; interval_applies(test.name, param)) test.interval = make_interval(param, test.pattern);
    } else if (auto items = strings_of(tp->value)) {
      test.list = true;
      for (const std::string& i : *items) test.items.push_back(core::to_lower(i));
      test.any = test.items.empty();
    } else {
      return c;  // a value of another form matches no record
    }
    c.tests.push_back(std::move(test));
  }
  c.valid = true;
  return c;
}

bool RecordStore::templ_m(const Term& templ, const Term& rec) { return templ_m(compile(templ), rec); }

bool RecordStore::templ_rm(const Term& templ, Ref ref) { return test(compile(templ), ref); }

bool RecordStore::templ_m(const CompiledTemplate& templ, const Term& rec) {
  return read_record_view(rec, view_) && templ_m(templ, view_);
}

bool RecordStore::templ_m(const CompiledTemplate& templ, std::string_view bytes) {
  if (read_record_bytes(bytes, view_)) return templ_m(templ, view_);
  // A record of another form is tested as its whole term.
  return templ_m(templ, extdb::decode_term(bytes));
}

bool RecordStore::templ_m(const CompiledTemplate& templ, const RecordView& rec) {
  if (!templ.valid) return false;
  // Layout 2 keeps its field names and types in the shared list.
  const NameList* names = nullptr;
  if (rec.layout2) {
    try {
      names = &names_ref(Ref(rec.names_ref));
    } catch (const extdb::RefError&) {
      return false;
    }
    if (rec.props.size() > names->size()) return false;
  }
  if (!templ.type.empty()) {
    lower_into(scratch_, rec.type);
    if (!compare_lowered(templ.type, scratch_)) return false;
  }
  for (const CompiledTemplate::Test& t : templ.tests) {
    bool ok = t.any;
    for (std::size_t i = 0; !ok && i < rec.props.size(); ++i) {
      const RecordView::Prop& p = rec.props[i];
      const std::string_view name = names ? std::string_view((*names)[i].first) : p.name;
      if (p.value == RecordView::Prop::other || !equal_lowered(name, t.name, scratch_)) continue;
      // The field is tested by the form of its value: the items of a list,
      // the lines of a multi-line text, or the whole text.
      std::span<const std::string_view> items;
      if (p.value == RecordView::Prop::items) {
        items = std::span(rec.items).subspan(p.first_item, p.count);
      } else if (t.list) {
        lower_into(scratch_, p.str);
        lines_.clear();
        for (std::string_view rest = scratch_;;) {
          const std::size_t cut = std::min(rest.find(templ.listsep), rest.find('\n'));
          lines_.push_back(rest.substr(0, cut));
          if (cut == std::string_view::npos) break;
          rest.remove_prefix(cut + (rest[cut] == '\n' ? 1 : templ.listsep.size()));
        }
        for (std::string_view& l : lines_) {
          while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
          while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
        }
        items = lines_;
      }
      if (t.list) {
        ok = compare_strlist_lowered(t.items, items, scratch2_);
      } else if (p.value == RecordView::Prop::text && t.interval && t.interval->numeric) {
        // A number reads the same in either case.
        ok = in_interval(*t.interval, p.str);
      } else if (p.value == RecordView::Prop::text && !t.interval) {
        ok = compare_text(t.pattern, p.str, scratch_);
      } else if (p.value == RecordView::Prop::text) {
        lower_into(scratch_, p.str);
        ok = in_interval(*t.interval, scratch_);
      } else {
        ok = compare_strlist_lowered(std::span(&t.pattern, 1), items, scratch2_);
      }
    }
    if (!ok) return false;
  }
  env_.main.remove_all<st::del_flag>();
  return true;
}

void RecordStore::run_all(const Term& templ_term, FunctionRef<void(Ref)> matched, Delivery delivery) {
  auto& m = env_.main;
  const CompiledTemplate templ = compile(templ_term);
  std::optional<Ref> last_match;
  // Each record is tested inside the database's step: those that do not
  // match (most of them) are passed over there.
  const auto passes = [&](std::string_view bytes) { return templ_m(templ, bytes); };
  if (delivery == Delivery::after_walk) {
    for (const Ref r : bib().chain_kept("general", passes)) {
      last_match = r;
      matched(r);
    }
  } else {
    bib().chain_encoded_kept("general", passes, [&](Ref r, std::string_view) {
      last_match = r;
      matched(r);
      return false;
    });
  }
  // Where the steps would have left the search: on the last record, at the
  // end of the chain, the last match noted.
  const std::optional<Ref> last = bib().chain_last("general");
  if (last_match) m.replace(st::prev_search_ref{last_match->value()});
  env_.search_flags.replace(st::next_flag{});
  if (last) m.replace(st::current_ref{last->value()});
  m.replace(st::end_flag{});
}

bool RecordStore::test(const CompiledTemplate& templ, Ref ref) {
  try {
    bib().term_encoded(ref, bytes_);
  } catch (const extdb::RefError&) {
    return false;
  }
  return templ_m(templ, std::string_view(bytes_));
}

bool RecordStore::get_first_term() {
  auto first = bib().chain_first("general");
  if (!first) return false;
  env_.main.replace(st::current_ref{first->value()});
  return true;
}

bool RecordStore::check_next(const Term& templ, Ref ref, std::string_view dir) {
  return check_next(compile(templ), ref, dir);
}

bool RecordStore::check_next(const CompiledTemplate& templ, Ref ref, std::string_view dir) {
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
  return ran_off_chain();
}

bool RecordStore::ran_off_chain() {
  auto& m = env_.main;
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

std::optional<Ref> RecordStore::templ_s(const Term& templ_term, std::string_view dir) {
  // The template is made ready once for all the steps of the walk.
  const CompiledTemplate templ = compile(templ_term);
  auto& m = env_.main;
  m.remove_all<st::end_flag>();
  if (dir == "down" && !m.contains<st::del_flag>()) {
    // The steps down as one walk of the chain, each record tested as it
    // lies in the file: where check_next's steps would stop, it stops.
    auto cur = m.first<st::current_ref>();
    if (!cur) return std::nullopt;
    const Ref at(cur->ref);
    if (!env_.search_flags.contains<st::next_flag>()) {
      env_.search_flags.add(st::next_flag{});
      if (test(templ, at)) {
        m.replace(st::prev_search_ref{at.value()});
        return at;
      }
    }
    std::optional<Ref> found, last;
    try {
      bib().chain_encoded_after(at, [&](Ref r, std::string_view bytes) {
        last = r;
        if (!templ_m(templ, bytes)) return false;
        found = r;
        return true;
      });
    } catch (const extdb::RefError&) {
      // The record the walk stood on is gone: it ends there.
    }
    if (found) {
      m.replace(st::current_ref{found->value()});
      m.replace(st::prev_search_ref{found->value()});
      return found;
    }
    if (last) m.replace(st::current_ref{last->value()});
    ran_off_chain();
    return Ref(m.first<st::current_ref>()->ref);
  }
  for (;;) {
    auto cur = m.first<st::current_ref>();
    if (!cur) return std::nullopt;
    if (check_next(templ, Ref(cur->ref), dir)) return Ref(m.first<st::current_ref>()->ref);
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
        env_.questions().error("Update", "This record could not be read, so it is not written over.");
        break;
      }
      update_rec(Ref(cur->ref));
      update_oldvals();
      return;
    case Key::del: {
      if (deleted) break;
      if (!state::yes_no_bib(env_.questions(), "Delete current record ?") || !cur) break;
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
