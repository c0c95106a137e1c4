#pragma once
// Weak handles to scene objects and components. A Ref reads as none as soon as its target is
// destroyed, so references kept across frames (a singleton's instance, a cached companion, a list
// of cars) can be tested instead of dangling. Never keep a raw pointer across frames.
#include <concepts>
#include <memory>

namespace engine {

// Shared between an object and every Ref to it; `alive` drops to false when the object is destroyed.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point to.
class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->alive = false; }

  // False from the moment Destroy is called on it (memory is released at the end of the frame).
  bool IsAlive() const { return token_->alive; }
  std::shared_ptr<const LifeToken> LifeTokenOf() const { return token_; }

 protected:
  void MarkDead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}

  // From any object type convertible to T, including an interface it implements.
  template <typename U>
    requires std::derived_from<U, Object> && std::convertible_to<U*, T*>
  Ref(U* p) : ptr_(p), token_(p ? p->LifeTokenOf() : nullptr) {}

  template <typename U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), token_(other.token_) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  template <typename U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  template <typename U>
  friend class Ref;
  template <typename To, typename From>
  friend Ref<To> RefCast(const Ref<From>& from);

  T* ptr_ = nullptr;
  std::shared_ptr<const LifeToken> token_;
};

// dynamic_cast across a Ref: none when the target is gone or of another type.
template <typename To, typename From>
Ref<To> RefCast(const Ref<From>& from) {
  Ref<To> out;
  if (To* p = dynamic_cast<To*>(from.get())) {
    out.ptr_ = p;
    out.token_ = from.token_;
  }
  return out;
}

}  // namespace engine
