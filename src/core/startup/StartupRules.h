#pragma once
#include "core/Version.h"

#include <QString>

// The start-up checks that need no window.
namespace StartupRules {

// The title of the program's own message boxes.
inline const QString AppTitle = QStringLiteral("Sonvale");
// The main window's caption, which also names the single-instance lock.
inline const QString MainCaption = QStringLiteral("Sonvale " SONVALE_SHORT_VERSION);

inline constexpr int MinimumScreenWidth = 800;

// Only the width counts; the height is not checked.
bool ScreenWideEnough(int width);
QString ResolutionMessage(int width, int height);

// "skin" and "skin2" of the program key both non-empty. "none" is a skin
// choice like any other.
bool SkinSettingsPresent();
inline const QString SkinMissingMessage =
    QStringLiteral("Skin not found. Please reinstall this software.");

inline const QString AlreadyRunningMessage = QStringLiteral("A copy of this program is running.");

}  // namespace StartupRules
