#include "core/skin/RandomHue.h"

#include <cmath>

double HueSequence::NextUnit() {
    // The top 24 bits of one draw: the same numbers with every standard library.
    return double(m_engine() >> 8) / double(1u << 24);
}

int HueSequence::NextHue() { return HueOf(NextUnit()); }

int HueSequence::HueOf(double unit) {
    const double degrees = unit * 360;
    double whole = std::floor(degrees);
    const double rest = degrees - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return int(whole);
}

HueSequence& ProgramHueSequence() {
    static HueSequence sequence;
    return sequence;
}
