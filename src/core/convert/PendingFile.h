#pragma once
#include "core/convert/AudioFileError.h"

#include <QString>
#include <optional>

// An output being written under a temporary name in its own folder. Only a
// completed output gets its real name, and only when no file holds that name
// yet, so an existing file is never replaced and an unfinished one never
// shows under the real name.
class PendingFile {
public:
    // Creates the empty temporary file beside `finalPath`. Fails with
    // TargetExists when `finalPath` exists, TargetUnwritable when the folder
    // takes no new file.
    static std::optional<PendingFile> create(const QString& finalPath, AudioFileFailure* failure);

    const QString& temporaryPath() const { return temporary_; }
    const QString& finalPath() const { return final_; }

    // Gives the written file its real name; on failure (the name was taken
    // meanwhile, or the rename failed) the temporary file is removed.
    bool commit(AudioFileFailure* failure);
    // Removes the temporary file.
    void discard();

private:
    PendingFile(QString finalPath, QString temporary) : final_(std::move(finalPath)), temporary_(std::move(temporary)) {}
    QString final_;
    QString temporary_;
};
