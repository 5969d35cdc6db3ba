#pragma once
#include <QString>
#include <vector>

struct SpeedEntry {
    QString text;  // "AUTO", "X1", "X2", ...
    int factor;    // handed to SetSpeed; 0 is automatic
};

// The read-speed list of a drive: "AUTO", then X1, X2, X4, X8 and on in steps
// of four (X12, X16, ...) up to the drive's highest speed.
std::vector<SpeedEntry> SpeedListFor(int maxSpeed);
