#pragma once
#include <QString>

// libcdio's Nero (.nrg) reader trusts the chunk table at the end of the file:
// a malformed table makes it assert, allocate wildly or read out of bounds.
// This checks the footer and every chunk libcdio interprets, with the limits
// its parser relies on, so that only a well-formed table reaches libcdio. A
// file that fails reads as no disc.
bool nrgStructureIsSound(const QString& path);
