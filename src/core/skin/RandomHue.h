#pragma once
#include <random>

// The hues of the Random Hue command. The program's sequence comes from a
// generator that is never seeded, so every run of the program draws the same
// hues in the same order.
class HueSequence {
public:
    // A number in [0, 1), uniformly distributed.
    double NextUnit();
    // NextUnit() × 360, rounded: 0 to 360.
    int NextHue();

    // r × 360 rounded to the nearest whole number, a half to the even one.
    static int HueOf(double unit);

private:
    std::mt19937 m_engine;  // default seed
};

// The one sequence the program draws from, started at its first use.
HueSequence& ProgramHueSequence();
