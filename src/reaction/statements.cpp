// Storing statements and rules, semantics statements, forgetting, and the
// declared variables of blocks.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform_layer/core/runtime_error.h"

#include "grammar/term_text.h"
#include "platform_layer/facts/term.h"
#include "program_state/text_utils.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::reaction {

using dialogue::proc_var;

// ---- Shapes of sentences -------------------------------------------------------

namespace {

// Gives the text only when the subject is one noun phrase whose chain has exactly one link and
// whose noun is a words1::s; a chain of two links, or another form at any level, gives null. The
// pointer leads into the parsed tree, so it holds only while that tree lives unchanged.
const std::string* quoted_subject(const grammar::subjp& subject) {
  const auto* s = subject.get_if<grammar::subjp::s>();
  if (s == nullptr) return nullptr;
  const auto* n = s->np->get_if<grammar::nounp::n>();
  if (n == nullptr || n->chain.links.size() != 1) return nullptr;
  const auto* np = n->chain.links.front().elem->get_if<grammar::nounp1::n>();
  if (np == nullptr) return nullptr;
  const auto* text = np->noun->get_if<grammar::words1::s>();
  return text != nullptr ? &text->text : nullptr;
}

}  // namespace

const std::string* quoted_text(const cla& c) {
  const auto* s = c.get_if<cla::s>();
  return s != nullptr ? quoted_subject(*s->subject) : nullptr;
}

const std::string* quoted_text(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  return s != nullptr ? quoted_subject(*s->subject) : nullptr;
}

// Copies the text, so the result may outlive the clause; quoted_text's pointer may not.
std::optional<std::string> quoted_word(const cla& c) {
  const std::string* t = quoted_text(c);
  return t != nullptr ? std::optional<std::string>(*t) : std::nullopt;
}

std::optional<std::string> quoted_word(const sent& x) {
  const std::string* t = quoted_text(x);
  return t != nullptr ? std::optional<std::string>(*t) : std::nullopt;
}

const grammar::clalist* clause_list(const sent& x) {
  const auto* b = x.get_if<sent::b>();
  return b != nullptr ? &b->clauses : nullptr;
}

const std::string* quoted_token(const onetok& t) {
  const auto* s = t.get_if<onetok::s>();
  return s != nullptr ? &s->text : nullptr;
}

bool is_statement(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  return s != nullptr && s->type->is<grammar::senttype::s>();
}
bool is_order(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  return s != nullptr && s->type->is<grammar::senttype::o>();
}
bool is_question(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  return s != nullptr && s->type->is<grammar::senttype::q>();
}

// Keeps subject and predicate and sets the mood to "n". ins_statem stores through this, so that
// statements differing only in mood become the same fact.
sent with_mood_n(const sent::s& s) { return sent::s{s.subject, s.predicate, grammar::senttype::s{"n"}}; }

// Names match whole and with their case: "work1" is a system chain, "work10" is not. Only "pr_sp_"
// counts as a prefix.
bool is_system_chain(std::string_view name) {
  // "goals" is not among them: the goal machine's orders are compiled into
  // it, and a chain of another kind there is refused as any other is.
  static constexpr std::string_view kSystem[] = {"general", "conscience", "consc_rules", "work1",
                                                 "work2",   "draw_objects", "draw_vars"};
  for (std::string_view n : kSystem)
    if (name == n) return true;
  return name.starts_with("pr_sp_");
}

// ---- Declared variables ------------------------------------------------------------

bool DeclaredVars::in_step() const { return synced_ && *synced_ == s_.changes<proc_var>(); }

// To be called after each write this class makes to the proc_var facts. It takes over the new
// change count, so that the class's own write does not make vars() load everything again, while a
// write from elsewhere still does.
void DeclaredVars::stepped() { synced_ = s_.changes<proc_var>(); }

// Gives the copy of the facts, loaded again when their change count has moved. A reload empties
// the vector, so iterators taken before it must not be used after it. The cached answers go with
// it, since they were drawn from the old values.
std::vector<DeclaredVars::Var>& DeclaredVars::vars() {
  if (in_step()) return vars_;
  vars_.clear();
  answers_.clear();
  s_.for_each<proc_var>([&](const proc_var& v) {
    // A stored term that does not convert keeps its place without a value, so that the copy still
    // matches the facts entry for entry.
    vars_.push_back(Var{v.block, v.label, grammar::from_facts<sterm>(v.value)});
    return false;
  });
  stepped();
  return vars_;
}

// Goes through vars(), so the copy is in step when the iterator is made. The iterator is the end
// of the vector when the block has no such variable, and the writers below rely on that to tell a
// new name from a known one.
std::vector<DeclaredVars::Var>::iterator DeclaredVars::first_of(std::string_view block, std::string_view name) {
  std::vector<Var>& all = vars();
  return std::find_if(all.begin(), all.end(), [&](const Var& v) { return v.block == block && v.label == name; });
}

// Looks the name up in the open blocks, in the order get_block_flags gives them, and remembers the
// answer by name. With N declared in two open blocks, the block visited first answers, unless its
// first N holds no value.
std::optional<DeclaredVars::Found> DeclaredVars::find(std::string_view name) {
  const std::vector<Var>& all = vars();
  // A block opened or closed can change which declaration answers, so the cache is good for one
  // state of the block flags only. It is also emptied when it reaches kMostAnswers entries, which
  // bounds its size.
  if (answers_blocks_ != s_.changes<dialogue::block_flag>() || answers_.size() >= kMostAnswers) {
    answers_.clear();
    answers_blocks_ = s_.changes<dialogue::block_flag>();
  }
  auto kept = answers_.find(name);
  if (kept == answers_.end()) {
    Answer a;
    dialogue::get_block_flags(s_, [&](const std::string& block) {
      // The first value of the name in a block decides; a stored term that
      // is no value passes the name on to the next block.
      for (const Var& v : all) {
        if (v.block != block || v.label != name) continue;
        if (v.value) a = Answer{block, v.value};
        return a.block.has_value();
      }
      return false;
    });
    // A miss is kept too, as an answer without a block, so that asking again for an undeclared
    // name costs no second search.
    kept = answers_.emplace(std::string(name), std::move(a)).first;
  }
  if (!kept->second.block) return std::nullopt;
  // Both pointers lead into the cached answer. A later write or lookup may change or drop it, so a
  // caller that goes on to do either copies first, as sel_assign does.
  return Found{&*kept->second.block, &*kept->second.value};
}

bool DeclaredVars::declares(std::string_view block, std::string_view name) { return first_of(block, name) != vars_.end(); }

// Brings the cached answer for the name in line with a write just made. If the answering block was
// written, its value is replaced. If another block was written that already had a value, the
// answer stands: that block had been passed over or was not open. If it had none, it may now come
// first, or end a miss, so the answer is dropped and searched anew.
void DeclaredVars::wrote(const std::string& block, const std::string& name, const sterm& value, bool declared_before) {
  auto kept = answers_.find(name);
  if (kept == answers_.end()) return;
  if (kept->second.block == block) {
    kept->second.value = value;
  } else if (!declared_before) {
    // The block may come before the one that answered.
    answers_.erase(kept);
  }
}

namespace {

// The same real number, to the bit (a value that is set again to itself
// need not be stored again).
bool same_real(const std::optional<sterm>& a, const sterm& b) {
  const auto* x = a ? a->get_if<sterm::r>() : nullptr;
  const auto* y = b.get_if<sterm::r>();
  // Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself; == would do neither.
  return x != nullptr && y != nullptr && std::bit_cast<std::uint64_t>(x->value) == std::bit_cast<std::uint64_t>(y->value);
}

}  // namespace

// The copy keeps each variable's values in the facts' order; the order of
// different variables, which no reading sees, is its own.
void DeclaredVars::set(const std::string& block, const std::string& name, const sterm& value) {
  const auto same = [&](const Var& v) { return v.block == block && v.label == name; };
  const auto first = first_of(block, name);
  // Nothing is written when the variable already holds this very real as its only value, so the
  // change count stays and no copy is reloaded. With an older value behind the first, the write
  // goes on, because set must leave just one.
  if (first != vars_.end() && same_real(first->value, value) && std::none_of(first + 1, vars_.end(), same)) return;
  // Taken before the writes below, which overwrite the old value that wrote() needs to know about.
  const bool declared_before = first != vars_.end() && first->value;
  s_.remove_all<proc_var>([&](const proc_var& v) { return v.block == block && v.label == name; });
  s_.add_front(proc_var{block, name, grammar::to_facts(value)});
  if (first == vars_.end()) {
    vars_.push_back(Var{block, name, value});
  } else {
    first->value = value;
    // The facts lost every value of the name and got one back, so the later entries must leave the
    // copy as well.
    vars_.erase(std::remove_if(first + 1, vars_.end(), same), vars_.end());
  }
  stepped();
  wrote(block, name, value, declared_before);
}

// Puts a new value before the older ones of the same name, which stay behind it; set would remove
// them. The insertion at first matches add_front for this variable, and a new name goes to the end
// of the copy.
void DeclaredVars::add(const std::string& block, const std::string& name, const sterm& value) {
  const auto first = first_of(block, name);
  // Must be read before the insertion, which makes first invalid.
  const bool declared_before = first != vars_.end() && first->value;
  s_.add_front(proc_var{block, name, grammar::to_facts(value)});
  vars_.insert(first, Var{block, name, value});
  stepped();
  wrote(block, name, value, declared_before);
}

// Adds the real in step to the real in name, both in the same block, in one pass over the copy.
// With a counter of 3 and a step of 2, the counter becomes 5. If either has no real value there,
// it returns false and writes nothing.
bool DeclaredVars::advance(const std::string& block, const std::string& name, std::string_view step) {
  std::vector<Var>& all = vars();
  auto first = all.end();
  const double* counter = nullptr;
  const double* by = nullptr;
  for (auto v = all.begin(); v != all.end() && (counter == nullptr || by == nullptr); ++v) {
    if (v->block != block) continue;
    const bool is_counter = v->label == name;
    if (!is_counter && v->label != step) continue;
    // The foremost entry of the name is remembered even if it holds no real, because replace_at
    // removes the foremost fact and both must mean the same entry.
    if (is_counter && first == all.end()) first = v;
    const auto* r = v->value ? v->value->get_if<sterm::r>() : nullptr;
    if (r == nullptr) continue;
    if (is_counter && counter == nullptr) counter = &r->value;
    if (!is_counter && by == nullptr) by = &r->value;
  }
  if (counter == nullptr || by == nullptr) return false;
  // The sum is a value of its own before the call, so overwriting the entry that counter points
  // into does no harm.
  replace_at(first, block, name, sterm::r{*counter + *by});
  return true;
}

// Replaces only the foremost value and leaves older ones in place, unlike set. first has to come
// from the copy while it is in step; the end iterator means the name is new.
void DeclaredVars::replace_at(std::vector<Var>::iterator first, const std::string& block, const std::string& name,
                              const sterm& value) {
  const bool declared_before = first != vars_.end() && first->value;
  s_.remove_first<proc_var>([&](const proc_var& v) { return v.block == block && v.label == name; });
  s_.add_front(proc_var{block, name, grammar::to_facts(value)});
  if (first != vars_.end()) {
    first->value = value;
  } else {
    vars_.push_back(Var{block, name, value});
  }
  stepped();
  wrote(block, name, value, declared_before);
}

void DeclaredVars::remove_block(const std::string& block) {
  // Called only to bring the copy in step. Without it, stepped() below would mark an outdated copy
  // as current.
  vars();
  s_.remove_all<proc_var>([&](const proc_var& v) { return v.block == block; });
  std::erase_if(vars_, [&](const Var& v) { return v.block == block; });
  stepped();
  // Any cached answer may have come from this block, so all are dropped rather than checked one by
  // one.
  answers_.clear();
}

// Declared names are kept upper-cased, so the name is converted before the search. Only reals and
// texts have a written form; a variable of type socket gives nothing, just as an undeclared one
// does.
std::optional<std::string> ProcVarValues::proc_var(const std::string& name) {
  auto v = vars_.find(state::lower_upper_r(name));
  if (!v) return std::nullopt;
  if (const auto* r = v->value->get_if<sterm::r>()) return grammar::real_str(r->value);
  if (const auto* t = v->value->get_if<sterm::s>()) return t->text;
  return std::nullopt;
}

// Declares the names in the block with the starting value of their type. An unknown type declares
// nothing. Declaring a name again resets it: a real that held 5 holds 0 afterwards, and its older
// values are gone.
bool Reactor::put_proc_vars(const std::string& block, const std::string& type, const toklist& names) {
  sterm initial;
  if (type == "real") {
    initial = sterm::r{0.0};
  } else if (type == "string") {
    initial = sterm::s{""};
  } else if (type == "socket") {
    initial = sterm::n{};
  } else {
    return false;
  }
  for (const onetok& t : names) {
    const std::string* name = quoted_token(t);
    if (name == nullptr) return false;  // the names before it stay declared
    vars_.set(block, state::lower_upper_r(*name), initial);
  }
  return true;
}

void Reactor::sel_assign(const std::string& name, const sterm& expr) {
  // Declarations keep their names upper-cased; the name as typed is
  // compared the same way, so that "@x" and "@X" are one variable.
  const std::string upper = state::lower_upper_r(name);
  auto declared = vars_.find(upper);
  if (!declared) {
    write_line(" Variable is not defined: " + name + ".");
    put_stop();
    return;
  }
  // The value is read before the evaluation, which may change the
  // variables.
  const std::string block = *declared->block;
  auto value = sel_assign1(sterm(*declared->value), expr);
  if (!value) {
    write_line(" Invalid expression.");
    put_stop();
    return;
  }
  // Written to the block that was found before the evaluation, so an assignment inside an inner
  // block reaches the outer block's variable when the inner one does not declare it.
  vars_.set(block, upper, *value);
}

// The variable's present value decides how the expression is evaluated: as a number for a real, as
// a text for a string. An assignment therefore never changes the kind of a variable. No value
// comes back when the expression does not convert or does not evaluate to that kind.
std::optional<sterm> Reactor::sel_assign1(const sterm& current, const sterm& expr) {
  const bool number = current.is<sterm::r>();
  if (!number && !current.is<sterm::s>()) return std::nullopt;  // a socket takes no value
  // The expression's declared variables read their values (the innermost
  // open block first) as it is made an engine term; the heap is given back
  // whatever the evaluation does, errors included.
  const kb::Heap::Mark mark = heap_.mark();
  struct Release {
    kb::Heap& heap;
    kb::Heap::Mark mark;
    // Runs on every return and on exceptions. The returned sterm is built before it, so the result
    // does not depend on the released heap.
    ~Release() { heap.release(mark); }
  } release{heap_, mark};
  const auto t = engine_.to_engine(expr, heap_.fresh());
  if (!t) return std::nullopt;
  if (number) {
    if (auto x = engine_.eval_value(*t)) return sterm::r{*x};
    return std::nullopt;
  }
  if (auto text = engine_.eval_str(*t)) return sterm::s{*text};
  return std::nullopt;
}

// ---- Statements ------------------------------------------------------------------

bool Reactor::ins_statem(const sent& s) {
  const auto* x = s.get_if<sent::s>();
  // While the conscience flag is set, a statement is stored and its conclusions drawn at once;
  // select_sem is not asked, so semantics statements are facts here like any other.
  if (s_.contains<dialogue::conscience_flag>()) {
    if (x == nullptr || !x->type->is<grammar::senttype::s>()) return false;
    auto term = conv::sent_list(with_mood_n(*x));
    if (!term) return false;
    env_.kb.insert_kb(1, env_.kb.get_work_chain(env_.kb.get_kb_sect()), *term, sterm::a{"true"});
    insert_consc();
    write_line("Got it.");
    return true;
  }
  if (x == nullptr || !x->type->is<grammar::senttype::s>()) return false;
  // Comes before the storing, so that a statement taken as semantics does not also become a fact.
  // One that select_sem declines goes on and is stored as an ordinary fact.
  if (select_sem(s)) {
    write_line(kSemanticsAccepted);
    return true;
  }
  const sent fact = with_mood_n(*x);
  auto term = conv::sent_list(fact);
  if (!term) return false;
  env_.kb.insert_kb(1, env_.kb.get_work_chain(env_.kb.get_kb_sect()), fact, *term, sterm::a{"true"});
  write_line(kAccepted);
  return true;
}

// Draws conclusions in passes until one adds nothing. If the first pass finds 3 new conclusions
// and the second none, it returns after two. If the last allowed pass still adds some, it stops
// with a message, which keeps rules that feed each other from running on forever.
void Reactor::insert_consc() {
  // A conclusion equal to a stored fact is nothing new. Only a head that
  // holds the conclusion's texts can equal it: the others are passed over
  // unread, so that a conclusion costs no look at every stored clause.
  const auto stored = [&](const sterm& c) {
    const auto equal = [&](const kb::Clause& k) {
      const auto* t = k.body.get_if<sterm::a>();
      // Only a clause with the body "true" is a fact; a rule whose head equals the conclusion does
      // not make it known.
      return t != nullptr && t->atom == "true" && k.head == c;
    };
    // Without texts to look up by, every clause has to be compared.
    if (const auto texts = kb::phrase_texts(c)) return env_.kb.clause_with_texts(*texts, equal);
    return env_.kb.clause(equal);
  };
  for (int pass = 0; pass < kMaxConsciencePasses; ++pass) {
    s_.remove_all<dialogue::got_consc_flag>();
    // Conclusions are gathered first and stored after the pass, so the knowledge base does not
    // change under the running Forward.
    std::vector<sterm> fresh;
    const kb::Heap::Mark mark = heap_.mark();
    {
      // The inner block ends Forward before the heap it worked on is released below.
      kb::Engine::Forward forward(engine_, "consc_rules");
      while (auto c = forward.next()) {
        if (s_.contains<dialogue::break_flag>()) throw core::RuntimeError::break_error();
        // The search in fresh is needed because conclusions of this pass are not stored yet, and
        // two rules may give the same one.
        if (!stored(*c) && std::find(fresh.begin(), fresh.end(), *c) == fresh.end()) fresh.push_back(*c);
      }
    }
    heap_.release(mark);
    for (const sterm& c : fresh) {
      // The flag tells the check after the loop that this pass added something; it is cleared at
      // the start of each pass and set once.
      if (!s_.contains<dialogue::got_consc_flag>()) s_.add(dialogue::got_consc_flag{});
      env_.kb.insert_kb(1, "conscience", c, sterm::a{"true"});
    }
    if (!s_.contains<dialogue::got_consc_flag>()) return;
  }
  s_.remove_all<dialogue::got_consc_flag>();
  write_line("The conscience stopped after " + std::to_string(kMaxConsciencePasses) + " passes.");
}

// A work_chain fact for the section "misc" takes precedence over the knowledge base's own choice.
std::string Reactor::rule_chain() {
  if (auto w = s_.first<dialogue::work_chain>(
          [](const dialogue::work_chain& c) { return c.section.text == "misc"; }))
    return w->chain;
  return env_.kb.get_work_chain("misc");
}

// ---- Semantics statements ----------------------------------------------------------

namespace {

// The caller keeps only the noun's word, so a phrase with a further determiner or relative clause
// is refused rather than shortened.
bool bare(const grammar::nounp1& np) {
  const auto* n = np.get_if<grammar::nounp1::n>();
  return n != nullptr && n->det->is<grammar::determ::n>() && n->rel->is<grammar::relcl::n>();
}

}  // namespace

// Takes statements of mood "e" whose verb is "be", "mean" or "equal". True also comes back when
// the relation is already known: nothing is added twice, but the caller still treats the statement
// as accepted.
bool Reactor::select_sem(const sent& s) {
  const auto* x = s.get_if<sent::s>();
  const auto* mood = x != nullptr ? x->type->get_if<grammar::senttype::s>() : nullptr;
  if (mood == nullptr || mood->mood != "e") return false;
  grammar::Semantics& sem = env_.semantics;

  const auto assert_str_is = [&](const std::string& kind, const std::string& a, const std::string& b) {
    if (kind == "be") {
      if (!sem.contains<grammar::is0>([&](const grammar::is0& f) { return f.word == a && f.kind == b; }))
        sem.add(grammar::is0{a, b});
      return true;
    }
    if (kind == "equal") {
      // The order of the pair counts: a with b and b with a are two entries.
      if (!sem.contains<grammar::eq0>([&](const grammar::eq0& f) { return f.first == a && f.second == b; }))
        sem.add(grammar::eq0{a, b});
      return true;
    }
    return false;
  };
  const auto assert_sem = [&](const std::string& kind, const grammar::nounp1& subj, const grammar::nounp1& obj) {
    // "mean" relates whole written phrases, so it needs no bare nouns. If one cannot be written,
    // the code falls through, and assert_str_is refuses the verb.
    if (kind == "mean") {
      auto a = writer_.write_nounp1(0, subj);
      auto b = writer_.write_nounp1(0, obj);
      // The first written character is cut off below, so more than one is required to leave a word
      // that is not empty.
      if (a && b && a->size() > 1 && b->size() > 1) {
        const std::string ta = a->substr(1), tb = b->substr(1);
        if (!sem.contains<grammar::means>([&](const grammar::means& f) { return f.word == ta && f.kind == tb; }))
          sem.add(grammar::means{ta, tb});
        return true;
      }
    }
    if (!bare(subj) || !bare(obj)) return false;
    auto a = grammar::word_str(*subj.as<grammar::nounp1::n>().noun);
    auto b = grammar::word_str(*obj.as<grammar::nounp1::n>().noun);
    return a && b && assert_str_is(kind, *a, *b);
  };

  return conv::get_pred(s, [&](const grammar::words1& verb) {
    const auto* w = verb.get_if<grammar::words1::w>();
    if (w == nullptr || (w->base != "be" && w->base != "mean" && w->base != "equal")) return false;
    return conv::get_subjnounp(s, [&](const grammar::nounp1& subj) {
      return conv::get_dirobjnounp(s, [&](const grammar::nounp1& obj) { return assert_sem(w->base, subj, obj); });
    });
  });
}

}  // namespace velmor::reaction
