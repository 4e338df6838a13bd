// The kind-independent list under every FactList: linking, removal that
// only marks a node while a walk runs, and the sweep of marked nodes.
#include "platform_layer/facts/fact_store.h"

namespace velmor::facts::detail {

namespace {

// Counts a running walk for as long as it lives, also when the walk ends
// by an exception.
class WalkGuard {
 public:
  explicit WalkGuard(int& walks) : walks_(walks) { ++walks_; }
  ~WalkGuard() { --walks_; }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;

 private:
  int& walks_;
};

}  // namespace

FactListCore::~FactListCore() {
  for (Node* n = head_; n != nullptr;) {
    Node* next = n->next;
    destroy_(n);
    n = next;
  }
}

void FactListCore::push(Node* n, bool front) {
  sweep();
  ++changes_;
  n->stamp = next_stamp_++;
  n->removed = false;
  if (front) {
    n->prev = nullptr;
    n->next = head_;
    (head_ != nullptr ? head_->prev : tail_) = n;
    head_ = n;
  } else {
    n->next = nullptr;
    n->prev = tail_;
    (tail_ != nullptr ? tail_->next : head_) = n;
    tail_ = n;
  }
  ++live_;
}

bool FactListCore::remove_first(FunctionRef<bool(const Node&)> match) {
  for (Node* n = head_; n != nullptr; n = n->next) {
    if (!n->removed && match(*n)) {
      erase(n);
      return true;
    }
  }
  return false;
}

std::size_t FactListCore::remove_all(FunctionRef<bool(const Node&)> match) {
  std::size_t count = 0;
  for (Node* n = head_; n != nullptr;) {
    Node* next = n->next;
    if (!n->removed && match(*n)) {
      erase(n);
      ++count;
    }
    n = next;
  }
  return count;
}

bool FactListCore::remove_first() {
  return remove_first([](const Node&) { return true; });
}

std::size_t FactListCore::remove_all() {
  return remove_all([](const Node&) { return true; });
}

bool FactListCore::for_each(FunctionRef<bool(const Node&)> visit) const {
  WalkGuard guard(walks_);
  const std::uint64_t limit = next_stamp_;
  for (const Node* n = head_; n != nullptr; n = n->next) {
    if (n->removed || n->stamp >= limit) continue;
    if (visit(*n)) return true;
  }
  return false;
}

// While a walk is running a removed node only gets its mark, so that the
// walk's position stays valid; it is erased by a later change.
void FactListCore::erase(Node* n) {
  --live_;
  ++changes_;
  if (walks_ == 0) {
    unlink_and_destroy(n);
  } else {
    n->removed = true;
    has_removed_ = true;
  }
}

void FactListCore::unlink_and_destroy(Node* n) {
  (n->prev != nullptr ? n->prev->next : head_) = n->next;
  (n->next != nullptr ? n->next->prev : tail_) = n->prev;
  destroy_(n);
}

void FactListCore::sweep() {
  if (!has_removed_ || walks_ != 0) return;
  for (Node* n = head_; n != nullptr;) {
    Node* next = n->next;
    if (n->removed) unlink_and_destroy(n);
    n = next;
  }
  has_removed_ = false;
}

}  // namespace velmor::facts::detail
