// Words: the text of one word, with "will" for the future and the form of
// "be" for a passive verb.
#include "english_writer/writer.h"
#include "lexicon/form_rules.h"

namespace velmor::english {

std::optional<std::string> Writer::wform_str(const words1& w) {
  unfixed();
  auto proc_var = [&](const std::string& name) { return values_.proc_var(name); };
  auto eval = [&](const sterm& exp) { return values_.eval(exp); };
  return grammar::wform_str(w, WformContext{write_q_flag(), proc_var, eval});
}

bool Writer::worked_out_text(const words1& w) {
  auto text = wform_str(w);
  if (!text) return false;
  word(*text);
  return true;
}

bool Writer::write_word(const words1& w) {
  auto guard = nest();
  if (const auto* x = w.get_if<words1::w>(); x && x->part.kind == lexicon::PartKind::v) {
    if (x->form == 10) {
      word("will ", x->surface);
      return true;
    }
    // A verb is passive (chk_pred_form1) by its form's passive bit, tested
    // here at once.
    if ((x->form & words1::kPassiveBit) != 0) {
      // The passive participle after its form of "be"; without that form,
      // the participle alone.
      const int be_form = x->form & ~words1::kPassiveBit;
      if (auto be = forms().check_form("be", lexicon::Part::verb(lexicon::kBeAnomalies), be_form)) {
        word(*be, " ", x->surface);
        return true;
      }
    }
  }
  if (word_text(w)) return true;
  if (w.is<words1::n>() || w.is<words1::n1>()) return true;
  if (const auto* x = w.get_if<words1::no>()) {
    word("not");
    return write_word(*x->inner);
  }
  return false;  // fun, pred
}

}  // namespace velmor::english
