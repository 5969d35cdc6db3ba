#pragma once

// Installs, once per process, a libcdio log handler that keeps libcdio's
// warnings off stderr (the program reports failures its own way).
void ensureCdioQuiet();
