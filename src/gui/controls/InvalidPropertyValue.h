#pragma once
#include <stdexcept>

// Run-time error 380, raised by a control's property setter when the value
// given is not allowed; the property keeps its old value.
class InvalidPropertyValue : public std::runtime_error {
public:
    static constexpr int Number = 380;

    InvalidPropertyValue() : std::runtime_error("Invalid property value") {}
    int number() const { return Number; }
};
