#pragma once
#include <QString>
#include <utility>
#include <vector>

// What the installation provides to the settings. The installed store (in
// the installed data folder) holds the machine values ("directory" and the
// maker's site and addresses when the installation names them) and the
// per-user defaults "path", "skin" and "skin2" of the program key, which
// each user's start copies into that user's store where absent.
namespace Installation {

// A machine value of the installation key besides "directory" (the maker's
// site and addresses), as name and text.
using MachineValue = std::pair<QString, QString>;

// Writes the installed store into file, replacing an older one in one step.
// dataDir: the installed data folder (holds help); binDir: the program's
// folder; extra: further machine values. False when the file could not be
// written.
bool WriteMachineStore(const QString& file, const QString& dataDir, const QString& binDir,
                       const std::vector<MachineValue>& extra = {});

// Copies every per-user default of the installed store that the user's own
// store lacks; values the user already has stay as they are.
void CopyUserDefaults();

}  // namespace Installation
