#pragma once
#include <QString>

class ControlSets;
class QWidget;
class Skin;

// The skin steps the windows run as they load and the commands of the
// "Sk&in" menu, on the settings "skin" and "hue1".
namespace SkinCommands {

inline const QString ChooseSkinTitle = QStringLiteral("Select a skin file...");
inline const QString SkinFilesFilter = QStringLiteral("Skin files (*.skn)");

// The skin steps a window runs as it loads, each skipped when it fails: load
// the skin that "skin" names ("new" the default skin; "none" loads nothing,
// so the component keeps what it holds), dress the window in the loaded skin,
// and, unless `withStoredHue` is false (the CDDB window, whose menu command
// does it after showing the window), turn it to the hue in "hue1".
void RunWindowLoadSteps(Skin& skin, QWidget* window, bool withStoredHue = true);
// Turns the skin to the hue in "hue1"; a "hue1" that is no number leaves
// the skin's hue alone.
void ApplyStoredHue(Skin& skin);
// The main window's variant: with "none" the own-drawn controls and nothing
// more, otherwise the skinnable controls and the window-load steps.
void RunMainWindowLoadSteps(Skin& skin, QWidget* mainWindow, ControlSets& controls);
// The File Converter command, after showing the converter: the own-drawn
// controls with "none", the skinnable ones with any other skin.
void ChooseControlSet(ControlSets& controls);

// Random Hue: turns the skin to the next hue of the program's sequence and
// saves the hue the component then reports as "hue1".
void RandomHue(Skin& skin);
// None: saves "none" as "skin", takes the skin off and shows the own-drawn
// controls, each step skipped when it fails; "hue1" stays.
void NoSkin(Skin& skin, ControlSets& controls);
// Change Skin: asks for a skin file (cancelling changes nothing), takes the
// skin off the main window, loads the file and dresses the main window in
// it, saves the file as "skin" and "" as "hue1", and shows the skinnable
// controls. A step that fails ends the command there; the steps done stay
// done. Other windows keep their look until they are opened again.
void ChangeSkin(Skin& skin, QWidget* mainWindow, ControlSets& controls);
// Change Skin's file dialog: one existing skin file from the skins folder;
// "" when cancelled.
QString ChooseSkinFile(QWidget* parent);

}  // namespace SkinCommands
