#pragma once
#include <QString>
#include <vector>

// The start-up check of the outside components: each library the program
// hosts is asked for the part the program uses. The check is silent; a
// component that is not usable shows up later, where it is used.
struct ComponentStatus {
    QString component;
    bool usable = false;
};

std::vector<ComponentStatus> CheckComponents();
