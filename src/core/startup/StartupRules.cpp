#include "core/startup/StartupRules.h"

#include "core/settings/Registry.h"

namespace StartupRules {

bool ScreenWideEnough(int width) { return width >= MinimumScreenWidth; }

QString ResolutionMessage(int width, int height) {
    return QStringLiteral("Your current screen resolution is %1 by %2.  An higher resolution is "
                          "required to run this software.")
        .arg(width)
        .arg(height);
}

bool SkinSettingsPresent() {
    const auto nonEmpty = [](const QString& name) {
        return !SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, name).value_or(QString()).isEmpty();
    };
    return nonEmpty(QStringLiteral("skin")) && nonEmpty(QStringLiteral("skin2"));
}

}  // namespace StartupRules
