// Compiling the terms of the statement chains into the records of the
// knowledge base in memory: a clause's pattern, whether it is a fact or an
// action rule, and its keys; a chain step's decoded sentence.
#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "grammar/sentence_term.h"
#include "knowledge_base/clause_store.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/term_codec.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

using grammar::sterm;

namespace {

// An action rule: a body of one clause whose verb is a word with base "do"
// and whose direct object is one noun phrase, without determiner and
// relative clause, whose noun is a word with base "it".
bool is_action_rule(const sterm& body) {
  auto clauses = conv::body_list(body);
  if (!clauses || clauses->size() != 1) return false;
  const auto* s = (*clauses)[0].get_if<grammar::cla::s>();
  if (!s) return false;
  const auto* p = s->predicate->get_if<grammar::predp::p>();
  if (!p) return false;
  const auto* vps = p->vps->get_if<grammar::verbp::vp>();
  if (!vps || vps->chain.links.size() != 1 || vps->chain.end != grammar::ChainEnd::n) return false;
  const auto* vp = vps->chain.links[0].elem->get_if<grammar::verbp1::vp>();
  if (!vp) return false;
  const auto* verb = vp->verb->get_if<grammar::words1::w>();
  if (!verb || verb->base != "do") return false;
  const auto* obj = vp->object->get_if<grammar::dirobj::d>();
  if (!obj) return false;
  const auto* nps = obj->np->get_if<grammar::nounp::n>();
  if (!nps || nps->chain.links.size() != 1 || nps->chain.end != grammar::ChainEnd::n) return false;
  const auto* np = nps->chain.links[0].elem->get_if<grammar::nounp1::n>();
  if (!np || !np->det->is<grammar::determ::n>() || !np->rel->is<grammar::relcl::n>()) return false;
  const auto* noun = np->noun->get_if<grammar::words1::w>();
  return noun && noun->base == "it";
}

// Whether the clause body at `body` may be an action rule: it holds a word
// whose base is "do". Only then is the body read back to be judged.
bool may_be_action_rule(const Pattern& p, std::uint32_t body) {
  for (std::uint32_t at = body; at < p.size(); ++at) {
    const PNode& n = p.node(at);
    if (n.kind == PKind::w && *p.node(n.first + 1).v.s == "do") return true;
  }
  return false;
}

// The roots of a clause's head and body in its pattern.
struct Roots {
  std::uint32_t head = 0, body = 0;
};

// Reads the clause c(Head, Body) of generic terms that `bytes` hold into
// `p`, emptied first: the roots of its head and body. nullopt for any other
// term, and for damaged bytes (decoding them whole tells how).
std::optional<Roots> read_clause(Pattern& p, std::string_view bytes) {
  try {
    extdb::TermReader r(bytes);
    if (!r.compound_of("c", 2)) return std::nullopt;
    p.clear();
    const auto head = p.add_stored(r, 1);
    const auto body = head ? p.add_stored(r, 1) : std::nullopt;
    if (body && r.at_end()) return Roots{*head, *body};
  } catch (const extdb::Error&) {
  }
  return std::nullopt;
}

// A clause read ahead on a thread of its own, in that thread's table of
// texts and its arena; a term that is no clause is left to compile().
struct Draft {
  Pattern pattern;
  Roots roots;
  bool read = false;
  bool plain_out = false;
};

// One thread's share of a batch: the clauses among terms [first, last),
// read into their drafts. Nothing here touches the store.
struct DraftReader {
  std::size_t first = 0, last = 0;
  Symbols texts;
  std::shared_ptr<NodeArena> arena = std::make_shared<NodeArena>();

  void read(const std::vector<std::string_view>& terms, std::vector<Draft>& drafts) noexcept {
    Pattern scratch(&texts);
    try {
      for (std::size_t k = first; k < last; ++k) {
        const auto roots = read_clause(scratch, terms[k]);
        if (!roots) continue;
        Draft& d = drafts[k];
        d.pattern.assign(scratch, arena);
        d.roots = *roots;
        d.plain_out = head_out_is_stored_form(d.pattern, roots->head);
        d.read = true;
      }
    } catch (...) {
      // Out of memory: compile() reads the terms left, one after another.
    }
  }
};

// A batch is read on other threads only when each gets this many terms.
constexpr std::size_t kTermsPerThread = 1024;
// Enough for the clauses to be read before the key walks that run
// meanwhile end.
constexpr unsigned kMaxThreads = 4;

unsigned threads_for(std::size_t terms) {
  const std::size_t most = std::min<std::size_t>(std::thread::hardware_concurrency(), kMaxThreads);
  return static_cast<unsigned>(std::min(most, terms / kTermsPerThread));
}

// Joins the threads it holds when it goes, however the scope is left.
struct Joined {
  std::vector<std::thread> threads;
  ~Joined() {
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
};

// Runs `work` on a new thread held in `into`; leaves `into` without one
// when the system gives none.
template <class Work>
void start(std::thread& into, Work work) {
  try {
    into = std::thread(std::move(work));
  } catch (const std::system_error&) {
  }
}

}  // namespace

RecordPtr ClauseStore::compile(std::string_view bytes) {
  if (const auto roots = read_clause(scratch_, bytes)) {
    auto rec = std::make_shared<Record>(symbols_);
    rec->pattern.assign(scratch_, arena_);
    finish_clause(*rec, roots->head, roots->body, head_out_is_stored_form(rec->pattern, roots->head));
    return rec;
  }
  // Anything else is decoded whole: a chain step, or a term that is no
  // clause of generic terms (a record of no kind).
  const facts::Term t = extdb::decode_term(bytes);
  if (t.is_compound("s", 1)) {
    if (auto x = grammar::from_facts<grammar::sent>(t.args()[0])) return compile_step(std::move(*x));
  }
  return std::make_shared<Record>(symbols_);
}

void ClauseStore::finish_clause(Record& rec, std::uint32_t head, std::uint32_t body, bool plain_out) {
  const Pattern& p = rec.pattern;
  rec.kind = Record::Kind::clause;
  rec.head = head;
  rec.body = body;
  const PNode& b = p.node(body);
  rec.fact = b.kind == PKind::a && *b.v.s == "true";
  rec.action = !rec.fact && may_be_action_rule(p, body) && is_action_rule(p.to_sterm(body));
  scratch_keys_.clear();
  rec.keys.swap(scratch_keys_);
  clause_keys(*this, rec);
  rec.keys.swap(scratch_keys_);
  rec.keys.assign(scratch_keys_.begin(), scratch_keys_.end());
  rec.plain_out = plain_out;
  rec.slots_alone = reads_slots_alone(p, body);
  rec.head_texts = head_text_bits(p, head, body);
}

void ClauseStore::compile_all(const std::vector<std::string_view>& terms, FunctionRef<void()> meanwhile,
                              FunctionRef<void(std::vector<RecordPtr>&)> made) {
  const auto one = [&](std::string_view bytes) {
    try {
      return compile(bytes);
    } catch (const core::LimitError&) {
      return std::make_shared<Record>(symbols_);
    }
  };
  std::vector<RecordPtr> out;
  out.reserve(terms.size());
  const unsigned threads = threads_for(terms.size());
  if (threads < 2) {
    for (std::string_view bytes : terms) out.push_back(one(bytes));
    made(out);
    meanwhile();
    return;
  }
  // The clauses are read on the threads, each share into texts of its own;
  // here, in order, as each share is read, their texts are interned and
  // their keys made.
  std::vector<Draft> drafts(terms.size());
  std::vector<DraftReader> readers(threads);
  // The records keep the nodes where their thread laid them.
  for (const DraftReader& r : readers) arenas_.push_back(r.arena);
  const std::size_t share = (terms.size() + threads - 1) / threads;
  for (unsigned t = 0; t < threads; ++t) {
    readers[t].first = std::min(terms.size(), t * share);
    readers[t].last = std::min(terms.size(), (t + 1) * share);
  }
  std::exception_ptr failed;
  const auto run_meanwhile = [&] {
    try {
      meanwhile();
    } catch (...) {
      failed = std::current_exception();
    }
  };
  // A share whose thread could not be had is compiled here; `meanwhile`
  // without a thread runs here at the end.
  Joined running;
  running.threads.resize(threads + 1);
  for (unsigned t = 0; t < threads; ++t) start(running.threads[t], [&, t] { readers[t].read(terms, drafts); });
  std::thread& aside = running.threads[threads];
  start(aside, run_meanwhile);
  for (unsigned t = 0; t < threads; ++t) {
    if (running.threads[t].joinable()) running.threads[t].join();
    Reinterning texts(symbols_);
    for (std::size_t k = readers[t].first; k < readers[t].last; ++k) {
      Draft& d = drafts[k];
      if (!d.read) {
        out.push_back(one(terms[k]));
        continue;
      }
      auto rec = std::make_shared<Record>(symbols_);
      rec->pattern = std::move(d.pattern);
      rec->pattern.reintern(texts);
      finish_clause(*rec, d.roots.head, d.roots.body, d.plain_out);
      out.push_back(std::move(rec));
    }
  }
  made(out);
  if (aside.joinable()) {
    aside.join();
  } else {
    run_meanwhile();
  }
  if (failed) std::rethrow_exception(failed);
}

RecordPtr ClauseStore::compile_step(grammar::sent step) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::step;
  r->step = std::make_shared<const grammar::sent>(std::move(step));
  return r;
}

}  // namespace velmor::kb
