#pragma once

#include "platform/macos/MacAccessibilityDeclarations.h"

#include <utility>

namespace sandlark {

// Owns one reference of a CoreFoundation object: the result of a Copy or Create call, released exactly
// once when the owner goes. Null is allowed and owns nothing.
template <typename Reference> class CFOwned {
public:
    CFOwned() = default;
    explicit CFOwned(Reference reference) : m_reference(reference) {}
    CFOwned(CFOwned&& other) noexcept : m_reference(std::exchange(other.m_reference, nullptr)) {}
    CFOwned& operator=(CFOwned&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_reference = std::exchange(other.m_reference, nullptr);
        }
        return *this;
    }
    CFOwned(const CFOwned&) = delete;
    CFOwned& operator=(const CFOwned&) = delete;
    ~CFOwned() { reset(); }

    Reference get() const { return m_reference; }
    explicit operator bool() const { return m_reference != nullptr; }
    // Gives the reference up to the caller, who must release it.
    Reference release() { return std::exchange(m_reference, nullptr); }
    void reset()
    {
        if (m_reference)
            CFRelease(std::exchange(m_reference, nullptr));
    }

private:
    Reference m_reference = nullptr;
};

} // namespace sandlark
