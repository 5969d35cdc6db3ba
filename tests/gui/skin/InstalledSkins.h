#pragma once
// What the skin tests share: the shipped skins in a test installation, the
// colours a skin file gives, and an answer to Change Skin's file dialog.
#include "core/skin/SkinColor.h"
#include "core/skin/SkinFile.h"
#include "gui/skin/SkinLook.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <gtest/gtest.h>

namespace InstalledSkins {

// Copies data/skins into `installDir`/skins; false when a copy fails.
inline bool Install(const QString& installDir) {
    const QDir shipped(QStringLiteral(SONVALE_SOURCE_DIR "/data/skins"));
    const QDir installed(QDir(installDir).filePath(QStringLiteral("skins")));
    if (!installed.mkpath(QStringLiteral(".")))
        return false;
    for (const QString& name : shipped.entryList(QDir::Files)) {
        if (!QFile::copy(shipped.filePath(name), installed.filePath(name)))
            return false;
    }
    return true;
}

inline QString PathOf(const QString& installDir, const char* name) {
    return QDir(installDir).filePath(QStringLiteral("skins/") + QLatin1String(name));
}

// The window text colour a skin file gives a window of `windowClass`,
// turned by a hue.
inline QColor TextOf(const QString& file, int hue = 0, const QString& windowClass = QString()) {
    const SkinReadResult read = SkinFile::Read(file);
    EXPECT_TRUE(read.skin) << read.error.toStdString();
    const SkinData skin = read.skin.value_or(SkinData{});
    const std::optional<SkinColor> text = skin.LookOfWindow(windowClass).text;
    EXPECT_TRUE(text) << file.toStdString();
    return SkinLook::ColorOf(ShiftHue(text.value_or(SkinColor{}), hue));
}

// Drives Change Skin's file dialog: notes what it offers, then chooses
// `file` (or cancels when it is empty).
struct SkinFileAnswer {
    explicit SkinFileAnswer(QString file)
        : answer([this, file](QWidget* modal) {
              auto* dialog = qobject_cast<QFileDialog*>(modal);
              ASSERT_NE(dialog, nullptr);
              title = dialog->windowTitle();
              filters = dialog->nameFilters();
              directory = dialog->directory().absolutePath();
              fileMode = dialog->fileMode();
              plainDialog = dialog->palette() == QApplication::palette();
              if (file.isEmpty()) {
                  dialog->reject();
              } else {
                  dialog->selectFile(file);
                  static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own is protected
              }
          }) {}
    QString title;
    QStringList filters;
    QString directory;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool plainDialog = false;
    ModalAnswer answer;
};

}  // namespace InstalledSkins
