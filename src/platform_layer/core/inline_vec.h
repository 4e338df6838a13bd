// A short list kept inside its owner: while it holds at most N items they
// live in the owner's own room and need no allocation; past N they all move
// to one heap block. The items are always contiguous. For the lists made and
// dropped by the million: a goal's words, what it asks of its candidates, the
// links of a grammar term's chain.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace velmor {

template <class T, std::size_t N>
class InlineVec {
  static_assert(N > 0, "an InlineVec keeps room for at least one item");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  InlineVec() noexcept {}
  InlineVec(std::initializer_list<T> xs) { append(xs.begin(), xs.end()); }
  [[gnu::always_inline]] InlineVec(const InlineVec& o) {
    if constexpr (kPlain && sizeof(room_) <= kWholeRoomCopy) {
      // Plain items in a small room are copied with the whole room: a few
      // moves of a fixed size rather than a copy of n of them.
      if (!o.on_heap()) [[likely]] {
        std::memcpy(room_, o.room_, sizeof(room_));
        n_ = o.n_;
        return;
      }
      // Out of line, so that the copy of a list in its room stays short
      // where it is inlined.
      copy_spilled(o);
      return;
    }
    append(o.begin(), o.end());
  }
  InlineVec(InlineVec&& o) noexcept { take(o); }
  ~InlineVec() {
    destroy(data_, data_ + n_);
    release();
  }

  InlineVec& operator=(const InlineVec& o) {
    if (this == &o) return *this;
    clear();
    append(o.begin(), o.end());
    return *this;
  }
  InlineVec& operator=(InlineVec&& o) noexcept {
    if (this == &o) return *this;
    clear();
    release();
    take(o);
    return *this;
  }
  InlineVec& operator=(std::initializer_list<T> xs) {
    clear();
    append(xs.begin(), xs.end());
    return *this;
  }

  size_type size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }

  T& operator[](size_type k) { return data_[k]; }
  const T& operator[](size_type k) const { return data_[k]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[n_ - 1]; }
  const T& back() const { return data_[n_ - 1]; }

  iterator begin() { return data_; }
  iterator end() { return data_ + n_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + n_; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void reserve(size_type k) {
    if (k > cap_) grow_to(k);
  }

  void push_back(const T& x) { emplace_back(x); }
  void push_back(T&& x) { emplace_back(std::move(x)); }

  // Inline while there is room; the growing path is a call of its own, so
  // that the common one stays a compare and a store.
  template <class... Args>
  [[gnu::always_inline]] T& emplace_back(Args&&... args) {
    if (n_ == cap_) [[unlikely]]
      return grow_and_emplace(std::forward<Args>(args)...);
    return *::new (static_cast<void*>(data_ + n_++)) T(std::forward<Args>(args)...);
  }

  void pop_back() {
    --n_;
    destroy(data_ + n_, data_ + n_ + 1);
  }

  void clear() {
    destroy(data_, data_ + n_);
    n_ = 0;
  }

  // `x` put before `pos`; the items from `pos` on move one place up.
  iterator insert(const_iterator pos, T x) {
    const size_type at = static_cast<size_type>(pos - data_);
    emplace_back(std::move(x));
    std::rotate(data_ + at, data_ + n_ - 1, data_ + n_);
    return data_ + at;
  }

  // [first, last) put before `pos`, in their order.
  template <class It>
  iterator insert(const_iterator pos, It first, It last) {
    const size_type at = static_cast<size_type>(pos - data_);
    const size_type old = n_;
    append(first, last);
    std::rotate(data_ + at, data_ + old, data_ + n_);
    return data_ + at;
  }

  iterator erase(const_iterator pos) {
    T* at = data_ + (pos - data_);
    std::move(at + 1, data_ + n_, at);
    pop_back();
    return at;
  }

  friend bool operator==(const InlineVec& a, const InlineVec& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator!=(const InlineVec& a, const InlineVec& b) { return !(a == b); }

 private:
  static constexpr bool kPlain = std::is_trivially_copyable_v<T>;
  static constexpr std::size_t kWholeRoomCopy = 64;  // bytes

  T* room() { return reinterpret_cast<T*>(room_); }
  bool on_heap() const { return data_ != reinterpret_cast<const T*>(room_); }

  static void destroy(T* from, T* to) {
    if constexpr (!std::is_trivially_destructible_v<T>) std::destroy(from, to);
  }

  [[gnu::noinline]] void copy_spilled(const InlineVec& o) { append(o.begin(), o.end()); }

  template <class... Args>
  [[gnu::noinline]] T& grow_and_emplace(Args&&... args) {
    // Made before the move, as an argument may be one of the items.
    T made(std::forward<Args>(args)...);
    grow_to(2 * cap_);
    return *::new (static_cast<void*>(data_ + n_++)) T(std::move(made));
  }

  template <class It>
  void append(It first, It last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
      reserve(n_ + static_cast<size_type>(std::distance(first, last)));
    }
    if constexpr (kPlain && std::is_pointer_v<It> &&
                  std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, T>) {
      // Plain items from another list, or an array, are copied as bytes.
      const auto k = static_cast<size_type>(last - first);
      if (k > 0) std::memcpy(static_cast<void*>(data_ + n_), first, k * sizeof(T));
      n_ += static_cast<std::uint32_t>(k);
    } else {
      for (; first != last; ++first) emplace_back(*first);
    }
  }

  // Moves the items to a heap block with room for `k` (k > cap_).
  void grow_to(size_type k) {
    T* block = static_cast<T*>(::operator new(k * sizeof(T), std::align_val_t{alignof(T)}));
    relocate(data_, data_ + n_, block);
    release();
    data_ = block;
    cap_ = static_cast<std::uint32_t>(k);
  }

  // Moves [from, to) to the uninitialised `dest` and ends the originals.
  static void relocate(T* from, T* to, T* dest) {
    if constexpr (kPlain) {
      if (from != to) std::memcpy(static_cast<void*>(dest), from, static_cast<std::size_t>(to - from) * sizeof(T));
    } else {
      std::uninitialized_move(from, to, dest);
      std::destroy(from, to);
    }
  }

  void release() {
    if (on_heap()) ::operator delete(data_, std::align_val_t{alignof(T)});
    data_ = room();
    cap_ = N;
  }

  // Takes `o`'s items, leaving it empty; this one holds none and no block.
  void take(InlineVec& o) {
    if (o.on_heap()) {
      data_ = o.data_;
      cap_ = o.cap_;
      o.data_ = o.room();
      o.cap_ = N;
    } else {
      relocate(o.data_, o.data_ + o.n_, data_);
    }
    n_ = o.n_;
    o.n_ = 0;
  }

  T* data_ = room();
  std::uint32_t n_ = 0;
  std::uint32_t cap_ = N;
  alignas(T) unsigned char room_[N * sizeof(T)];
};

}  // namespace velmor
