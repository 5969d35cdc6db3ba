#include "gui/skin/SkinCommands.h"

#include "gui/controls/SkipOnFailure.h"
#include "core/skin/RandomHue.h"
#include "core/skin/SkinSettings.h"
#include "gui/skin/ControlSets.h"
#include "gui/skin/Skin.h"

#include <QFileDialog>

namespace SkinCommands {

void RunWindowLoadSteps(Skin& skin, QWidget* window, bool withStoredHue) {
    skipOnFailure([&] {
        if (const std::optional<QString> file = SkinSettings::SkinFileFor(SkinSettings::ReadSkin()))
            skin.LoadSkin(*file);
    });
    skipOnFailure([&] { skin.ApplySkin(window); });
    if (withStoredHue)
        skipOnFailure([&] { ApplyStoredHue(skin); });
}

void ApplyStoredHue(Skin& skin) {
    if (const std::optional<int> hue = SkinSettings::ReadHue())
        skin.HueControl().SetHue(*hue, true);
}

void RunMainWindowLoadSteps(Skin& skin, QWidget* mainWindow, ControlSets& controls) {
    if (SkinSettings::IsNoSkin(SkinSettings::ReadSkin())) {
        controls.UseOwnDrawnControls();
        return;
    }
    controls.UseSkinnableControls();
    RunWindowLoadSteps(skin, mainWindow);
}

void ChooseControlSet(ControlSets& controls) {
    if (SkinSettings::IsNoSkin(SkinSettings::ReadSkin()))
        controls.UseOwnDrawnControls();
    else
        controls.UseSkinnableControls();
}

void RandomHue(Skin& skin) {
    skin.HueControl().SetHue(ProgramHueSequence().NextHue(), false);
    SkinSettings::SaveHue(skin.HueControl().GetHue());
}

void NoSkin(Skin& skin, ControlSets& controls) {
    skipOnFailure([] { SkinSettings::SaveNoSkin(); });
    skipOnFailure([&] { skin.RemoveSkin(); });
    skipOnFailure([&] { controls.UseOwnDrawnControls(); });
}

void ChangeSkin(Skin& skin, QWidget* mainWindow, ControlSets& controls) {
    const QString file = ChooseSkinFile(mainWindow);
    if (file.isEmpty())
        return;
    try {
        skin.RemoveSkin(false);
        skin.LoadSkin(file);
        skin.ApplySkin(mainWindow);
        SkinSettings::SaveChosenSkin(file);
        controls.UseSkinnableControls();
    } catch (const std::exception&) {
    }
}

QString ChooseSkinFile(QWidget* parent) {
    QFileDialog dialog(parent, ChooseSkinTitle, SkinSettings::SkinsFolder(), SkinFilesFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

}  // namespace SkinCommands
