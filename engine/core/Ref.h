#pragma once
// Weak references to objects, components and assets. A destroyed target reads as none through
// every reference at once (the memory itself goes later), so components may hold references to
// each other across frames without dangling pointers.

#include <memory>
#include <type_traits>

namespace engine {

// Shared between a target and every reference to it; the target clears `alive` when destroyed.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point to.
class Referable {
 public:
  Referable() : life_(std::make_shared<LifeToken>()) {}
  Referable(const Referable&) : life_(std::make_shared<LifeToken>()) {}  // a copy is a new target
  Referable& operator=(const Referable&) { return *this; }               // keeps its own identity
  virtual ~Referable() { life_->alive = false; }

  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }

 protected:
  void mark_dead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Referable*>(p)->life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.raw_unchecked()), life_(other.life_token()) {}

  // The target, or nullptr when it was never set or has been destroyed.
  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  // True when a target was assigned, whether or not it is still alive.
  bool assigned() const { return ptr_ != nullptr; }

  T* raw_unchecked() const { return ptr_; }
  const std::shared_ptr<LifeToken>& life_token() const { return life_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

template <class T, class U>
Ref<T> ref_cast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
