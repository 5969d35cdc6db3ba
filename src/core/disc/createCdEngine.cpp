#include "core/disc/CdioEngine.h"

std::unique_ptr<ZARivizoX> createCdEngine() { return std::make_unique<CdioEngine>(); }
