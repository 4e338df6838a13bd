// The generic term's teardown: long chains are taken apart with a loop.
#include "grammar/sterm.h"

#include <vector>

namespace velmor::grammar {

void BoxTeardown<sterm>::run(std::shared_ptr<const sterm>& p) {
  std::vector<std::shared_ptr<const sterm>> todo;
  todo.push_back(std::move(p));
  while (!todo.empty()) {
    std::shared_ptr<const sterm> node = std::move(todo.back());
    todo.pop_back();
    // Another holder keeps it alive: dropping this one destroys nothing.
    if (node.use_count() != 1) continue;
    // The last holder may take the boxes out before the node goes (Box
    // makes its values non-const, so this is no change of a const object).
    auto& alt = const_cast<sterm&>(*node).alt;
    auto take = [&todo](Box<sterm>& b) { todo.push_back(std::move(b).release()); };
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
