#pragma once
#include <QString>
#include <optional>

// The skin settings of the program key and the rules the windows follow with
// them:
//   "skin"  "none" (no skin), "new" (the installed default skin) or the path
//           of a skin file;
//   "hue1"  the hue the skin is turned by, as decimal text.
namespace SkinSettings {

inline const QString NoSkin = QStringLiteral("none");
inline const QString DefaultSkin = QStringLiteral("new");

// "skin" as stored; "" when missing.
QString ReadSkin();
// The skin file a window loads for a "skin" value: the default skin file for
// "new", none for "none" or "", the value itself otherwise.
std::optional<QString> SkinFileFor(const QString& skin);
// "none": no window wears a skin and the windows show their own drawn
// controls.
bool IsNoSkin(const QString& skin);
// skins/default.skn of the installation (a per-user copy first).
QString DefaultSkinFile();
// Where Change Skin's file dialog opens: the per-user skins folder when there
// is one, else the installation's.
QString SkinsFolder();

// "hue1" read as a number: missing reads as 0; a text that is no whole
// 32-bit number (such as the empty text Change Skin writes) gives none, and
// the skin keeps its own colours.
std::optional<int> ReadHue();
std::optional<int> HueOfText(const std::optional<QString>& text);

// None: "skin" := "none"; "hue1" keeps its value.
void SaveNoSkin();
// Change Skin: "skin" := the chosen file, "hue1" := "".
void SaveChosenSkin(const QString& path);
// Random Hue: "hue1" := the hue as decimal text.
void SaveHue(int hue);

}  // namespace SkinSettings
