// A short list kept inside its owner: its first N items need no allocation,
// later ones go to the heap. For the lists a proof step makes and drops by
// the million (a goal's words, what it asks of its candidates).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace velmor::kb {

template <class T, std::size_t N>
class InlineVec {
 public:
  InlineVec() = default;
  InlineVec(const InlineVec& o) { *this = o; }
  InlineVec& operator=(const InlineVec& o) {
    if (this == &o) return *this;
    const std::size_t k = o.n_ < N ? o.n_ : N;
    for (std::size_t j = 0; j < k; ++j) inline_[j] = o.inline_[j];
    more_ = o.more_;
    n_ = o.n_;
    return *this;
  }

  void push_back(const T& x) {
    if (n_ < N) {
      inline_[n_] = x;
    } else {
      more_.push_back(x);
    }
    ++n_;
  }
  T& back() { return (*this)[n_ - 1]; }
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  void clear() {
    n_ = 0;
    more_.clear();
  }
  T& operator[](std::size_t k) { return k < N ? inline_[k] : more_[k - N]; }
  const T& operator[](std::size_t k) const { return k < N ? inline_[k] : more_[k - N]; }

 private:
  std::array<T, N> inline_{};
  std::vector<T> more_;
  std::size_t n_ = 0;
};

}  // namespace velmor::kb
