#pragma once
#include <exception>

// Handlers that drive components go on past a failing statement: a step that
// throws is left undone and the next one runs.
template <typename Step>
void skipOnFailure(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}
