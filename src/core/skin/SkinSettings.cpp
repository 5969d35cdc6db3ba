#include "core/skin/SkinSettings.h"

#include "core/files/AppPaths.h"
#include "core/settings/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

const QString kSkinValue = QStringLiteral("skin");
const QString kHueValue = QStringLiteral("hue1");
const QString kSkinsFolder = QStringLiteral("skins");

void writeSetting(const QString& name, const QString& text) {
    SettingsStore::WriteText(HKEY_CURRENT_USER, ProgramKey, name, text);
}

}  // namespace

namespace SkinSettings {

QString ReadSkin() { return SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, kSkinValue).value_or(QString()); }

std::optional<QString> SkinFileFor(const QString& skin) {
    if (skin == DefaultSkin)
        return DefaultSkinFile();
    if (skin.isEmpty() || IsNoSkin(skin))
        return std::nullopt;
    return skin;
}

bool IsNoSkin(const QString& skin) { return skin == NoSkin; }

QString DefaultSkinFile() { return AppPaths::findDataFile(kSkinsFolder + QStringLiteral("/default.skn")); }

QString SkinsFolder() {
    const QString own = QDir(AppPaths::userDataDir()).filePath(kSkinsFolder);
    return QFileInfo(own).isDir() ? own : QDir(AppPaths::installDataDir()).filePath(kSkinsFolder);
}

std::optional<int> ReadHue() { return HueOfText(SettingsStore::ReadText(HKEY_CURRENT_USER, ProgramKey, kHueValue)); }

std::optional<int> HueOfText(const std::optional<QString>& text) {
    if (!text)
        return 0;
    bool ok = false;
    const qlonglong number = text->trimmed().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

void SaveNoSkin() { writeSetting(kSkinValue, NoSkin); }

void SaveChosenSkin(const QString& path) {
    writeSetting(kSkinValue, path);
    writeSetting(kHueValue, QString());
}

void SaveHue(int hue) { writeSetting(kHueValue, QString::number(hue)); }

}  // namespace SkinSettings
