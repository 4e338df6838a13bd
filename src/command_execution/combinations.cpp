// The combination search with prices: for every item of a "combine" order
// one stored offer, the prices together within the budget, shown one
// combination at a time until the user says no.
#include <cmath>
#include <cstdint>

#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "command_execution/forecasts.h"
#include "english_writer/english_writer.h"
#include "grammar/passive.h"
#include "grammar/term_text.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/numbers.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::exec {

namespace {

using grammar::sent;
using grammar::sterm;
using grammar::words1;

// Money is counted in millionths of a dollar, so that prices that add up
// to the budget in decimal are seen to (0.1 + 0.2 within 0.3), which
// binary fractions are not.
using Money = std::int64_t;
constexpr double kUnitsPerDollar = 1e6;
// The largest amount that the count holds, with room for a sum of two.
constexpr double kMaxDollars = 4e12;

std::optional<Money> to_money(double dollars) {
  if (!std::isfinite(dollars) || std::fabs(dollars) > kMaxDollars) return std::nullopt;
  return std::llround(dollars * kUnitsPerDollar);
}

double to_dollars(Money m) { return static_cast<double>(m) / kUnitsPerDollar; }

// The offer pattern of one item: "<anyone> sell(s) <item> for <anything>",
// a statement with any subject, the verb "sell", the item as its only
// direct object, no adverbs, any modifiers and one "for" phrase as its
// indirect object. The labelled phrases match the stored head's phrases
// and stand for them when the pattern is read back.
sent offer_pattern(const grammar::nounp1& item) {
  using namespace grammar;
  const words1 sell = words1::w{"sell", "sell", lexicon::Part::verb({258, 260}), 1};
  const prepp1 for_phrase =
      prepp1::fp{"Prepp1", prepp1{prepp1::p{"for", nounp{nounp::n{nounps::single(nounp1{nounp1::f{"Nounp1"}})}}}}};
  const verbp1 vp = verbp1::vp{sell, dirobj{dirobj::d{nounp{nounp::n{nounps::single(item)}}}}, adv_m{adv_m::n{}},
                               indirobj{indirobj::fi{"Indirobj", prepp::single(for_phrase)}},
                               adv_m{adv_m::f{"Adv_m"}}};
  return sent::s{subjp{subjp::f{"Subjp"}}, predp{predp::p{verbp{verbp::vp{verbps::single(vp)}}}},
                 senttype{senttype::s{"n"}}};
}

class Search {
 public:
  explicit Search(CommandExecution& x) : env_(x.env()), d_(env_.dialogue), engine_(env_.engine), heap_(engine_.heap()) {}

  // combine: the combinations of items[at..] within `budget`, each shown
  // and asked about; `chosen` holds the texts of the offers chosen for the
  // items before. True when the user ended the search.
  bool combine(const std::vector<const grammar::nounp1*>& items, std::size_t at, Money budget,
               std::vector<std::string>& chosen) {
    if (at == items.size()) return show(chosen, budget);
    const auto pattern = conv::sent_list(offer_pattern(*items[at]));
    if (!pattern) return false;
    // The offers' clauses are gathered before any is proved: proving one
    // and the dialog after it let window events through, which may change
    // the knowledge base.
    std::vector<kb::Clause> offers;
    {
      const kb::HeapScope undo(heap_);
      const kb::binding_list env = heap_.fresh();
      const auto term = engine_.to_engine(*pattern, env);
      if (!term) return false;
      env_.kb.clause([&](const kb::Clause& c) {
        const kb::HeapScope attempt(heap_);
        if (engine_.unify_term(*term, c.head, env)) offers.push_back(c);
        return false;
      });
    }
    for (const kb::Clause& c : offers) {
      const kb::HeapScope undo(heap_);
      const kb::binding_list env = heap_.fresh();
      const auto term = engine_.to_engine(*pattern, env);
      if (!term || !engine_.unify_term(*term, c.head, env)) continue;
      // A rule's offer is shown as it was stated, with its variables.
      const auto head = conv::sent_list(c.head);
      const std::string text = head ? env_.writer.write_sent(*head).value_or(std::string()) : std::string();
      kb::Proof proof(engine_, c.body, env);
      while (proof.next()) {
        const auto price = offer_price(*term, env);
        if (!price || *price > budget) continue;
        chosen.push_back(text);
        const bool stop = combine(items, at + 1, budget - *price, chosen);
        chosen.pop_back();
        if (stop) return true;
      }
    }
    return false;
  }

 private:
  // The price of the offer that the pattern `term` now stands for.
  std::optional<Money> offer_price(kb::term term, kb::binding_list env) {
    const kb::HeapScope undo(heap_);
    const auto stored = engine_.to_stored(term, env);
    const auto offer = stored ? conv::sent_list(*stored) : std::nullopt;
    const auto price = offer ? get_price(*offer) : std::nullopt;
    return price ? to_money(*price) : std::nullopt;
  }

  // One combination on the current output, newest offer first, and the
  // Choose dialog; true when the user ends the search.
  bool show(const std::vector<std::string>& chosen, Money rest) {
    const std::vector<std::string> combination(chosen.rbegin(), chosen.rend());
    d_.write_comb(combination);
    d_.write_line("        Rest: " + core::format_real(to_dollars(rest)));
    d_.output().write("\n******************");
    d_.write_line("     Next combination?");
    return d_.yes_no_comb(combination, to_dollars(rest));
  }

  ExecEnv& env_;
  dialogue::Dialogue& d_;
  kb::Engine& engine_;
  kb::Heap& heap_;
};

}  // namespace

std::optional<double> get_price(const sent& s) {
  std::optional<double> price;
  conv::get_indirobjnp_p(s, [&](const grammar::nounp1& np, const std::string& prep) {
    const auto* n = np.get_if<grammar::nounp1::n>();
    if (prep != "for" || n == nullptr || !n->rel->is<grammar::relcl::n>()) return false;
    const auto* d = n->det->get_if<grammar::determ::d>();
    if (d == nullptr || d->attrs.links.empty()) return false;
    const auto value = grammar::is_num(*d->attrs.links.front().elem);
    const auto noun = grammar::word_str(*n->noun);
    if (!value || noun != "dollar") return false;
    price = *value;
    return true;
  });
  return price;
}

std::string find_comb(CommandExecution& x, const sent& order) {
  x.env().dialogue.refuse_from_peer();
  const std::string reply(kOk);
  const auto dollars = get_price(order);
  const auto budget = dollars ? to_money(*dollars) : std::nullopt;
  if (!budget) return reply;
  const kb::HeapScope heap(x.env().engine.heap());
  Search search(x);
  // The items of each verb phrase's plain direct object in turn, each with
  // the whole budget, until the user ends the search.
  conv::get_dirobj(order, [&](const grammar::dirobj& d) {
    const auto* object = d.get_if<grammar::dirobj::d>();
    const auto* nps = object != nullptr ? object->np->get_if<grammar::nounp::n>() : nullptr;
    if (nps == nullptr || nps->chain.links.empty()) return false;
    std::vector<const grammar::nounp1*> items;
    for (const auto& link : nps->chain.links) items.push_back(&*link.elem);
    std::vector<std::string> chosen;
    return search.combine(items, 0, *budget, chosen);
  });
  return reply;
}

}  // namespace velmor::exec
