#pragma once
// Weak handles to scene objects and components: a destroyed target reads as none.
#include <memory>

namespace skirmish::platform {

// Base of everything a handle can point at; the token dies with the object.
class Lifetime {
public:
    Lifetime() : m_token(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() = default;

    std::weak_ptr<void> Token() const { return m_token; }

protected:
    // Ends every handle early (the object is being torn down).
    void ExpireHandles() { m_token.reset(); }

private:
    std::shared_ptr<char> m_token;
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }
    Handle(T& target) { Reset(&target); }
    template <typename U>
    Handle(const Handle<U>& other) : m_ptr(other.Raw()), m_token(other.RawToken()) {}

    void Reset(T* target = nullptr) {
        m_ptr = target;
        m_token = target ? static_cast<const Lifetime*>(target)->Token() : std::weak_ptr<void>();
    }

    T* Get() const { return m_token.expired() ? nullptr : m_ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

    // For conversions between handle types; not for use.
    T* Raw() const { return m_ptr; }
    const std::weak_ptr<void>& RawToken() const { return m_token; }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<void> m_token;
};

}  // namespace skirmish::platform
