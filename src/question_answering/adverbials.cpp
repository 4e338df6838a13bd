// How, when and where questions: the solutions whose adverbial variable
// holds an adverbial of the asked kind, each answered in full or short form.
#include <utility>

#include "question_answering/answering_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::qa {

using dialogue::answer_flag;
using grammar::adv_m;
using grammar::adv_m1;
using grammar::sent;
using kb::binding_list;
using kb::term;

namespace {

// The name of the adverbial variable of a how, when or where question.
constexpr std::string_view kAdvm = "Advm";

bool is_place_dir(std::string_view t) { return t == "p" || t == "d"; }

// unify_amtype: an adverbial of type `t` answers a question of `type`;
// place and direction answer each other.
bool unify_amtype(std::string_view type, std::string_view t) {
  return type == t || (is_place_dir(type) && is_place_dir(t));
}

// sep_am_type: whether the chain holds an adverbial of `type`, plain or
// negated. Adverbials joined by "or" answer nothing.
bool has_am_type(std::string_view type, const grammar::adv_ms& chain) {
  if (chain.or_flag != 0) return false;
  for (const auto& link : chain.links) {
    const adv_m1* a = &*link.elem;
    if (const auto* no = a->get_if<adv_m1::no>()) a = &*no->inner;
    if (const auto* plain = a->get_if<adv_m1::a>(); plain != nullptr && unify_amtype(type, plain->type))
      return true;
  }
  return false;
}

}  // namespace

void QuestionAnswering::form_ans_am(dialogue::Dialogue& d, const sent& question, const QuestionGoal* parts,
                                    const std::string& type) {
  d.session().remove_all<answer_flag>();
  const bool short_form = short_answers(d.session());
  answer_lines(question, parts, [&](const sent& answer, binding_list env, AnswerLine& line) {
    // check_am_type: the first adverbial binding that is a plain list
    // decides nothing unless it holds the asked type; the first that does
    // accepts the solution.
    const bool of_type = each_entry(engine_.heap(), env, [&](std::string_view name, term value) {
      if (name != kAdvm) return false;
      auto g = stored_value(engine_, value);
      auto am = g ? conv::adv_m_list(*g) : std::nullopt;
      const auto* a = am ? am->get_if<adv_m::a>() : nullptr;
      return a != nullptr && has_am_type(type, a->chain);
    });
    if (!of_type) return false;
    reply(d, engine_, writer_, question, answer, env, short_form, line);
    return false;
  });
  write_empty_unless_answered(d);
}

}  // namespace velmor::qa
