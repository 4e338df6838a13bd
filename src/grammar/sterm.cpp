// The generic term's teardown: long chains are taken apart with a loop.
#include "grammar/sterm.h"

#include <array>
#include <vector>

namespace velmor::grammar {

namespace {

// The alternatives that hold a generic term in a Box of their own: the
// ones a chain of any length is made of.
bool holds_boxes(const sterm& t) {
  return std::holds_alternative<sterm::ll>(t.alt) || std::holds_alternative<sterm::ml>(t.alt) ||
         std::holds_alternative<sterm::no>(t.alt) || std::holds_alternative<sterm::e>(t.alt) ||
         std::holds_alternative<sterm::le>(t.alt) || std::holds_alternative<sterm::l>(t.alt);
}

// The nodes still to take apart, last in first out: the first few in place,
// so that taking apart a list costs no allocation.
class Pending {
 public:
  void push(BoxPtr<sterm> p) {
    if (near_count_ < near_.size())
      near_[near_count_++] = std::move(p);
    else
      far_.push_back(std::move(p));
  }
  bool empty() const { return near_count_ == 0 && far_.empty(); }
  BoxPtr<sterm> pop() {
    if (!far_.empty()) {
      BoxPtr<sterm> p = std::move(far_.back());
      far_.pop_back();
      return p;
    }
    return std::move(near_[--near_count_]);
  }

 private:
  std::array<BoxPtr<sterm>, 8> near_;
  std::size_t near_count_ = 0;
  std::vector<BoxPtr<sterm>> far_;
};

}  // namespace

void BoxTeardown<sterm>::run(BoxPtr<sterm>& p) {
  // Any other term goes as a value does: its own fields hold no chain.
  if (!holds_boxes(*p)) return;
  Pending todo;
  todo.push(std::move(p));
  while (!todo.empty()) {
    BoxPtr<sterm> node = todo.pop();
    // The last holder may take the boxes out before the node goes (Box
    // makes its values non-const, so this is no change of a const object).
    auto& alt = const_cast<sterm&>(*node).alt;
    // A box that another holder keeps, or whose term holds no chain, is let
    // go at once; only the links of a chain wait, so a list waits for one
    // node at a time.
    auto take = [&todo](Box<sterm>& b) {
      BoxPtr<sterm> q = std::move(b).release();
      if (q.sole() && holds_boxes(*q)) todo.push(std::move(q));
    };
    if (auto* ll = std::get_if<sterm::ll>(&alt)) {
      take(ll->item);
      take(ll->rest);
    } else if (auto* ml = std::get_if<sterm::ml>(&alt)) {
      take(ml->chain);
    } else if (auto* no = std::get_if<sterm::no>(&alt)) {
      take(no->item);
    } else if (auto* e = std::get_if<sterm::e>(&alt)) {
      take(e->exp);
    } else if (auto* le = std::get_if<sterm::le>(&alt)) {
      take(le->exp);
    } else if (auto* l = std::get_if<sterm::l>(&alt)) {
      take(l->first);
      take(l->second);
    }
    node.reset();
  }
}

}  // namespace velmor::grammar
