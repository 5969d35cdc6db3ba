#include "core/files/RenameWithoutReplacing.h"

#include "support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using TestSupport::contentOf;
using TestSupport::writeFile;

TEST(RenameWithoutReplacing, AFreeNameIsTaken) {
    QTemporaryDir dir;
    writeFile(dir.filePath("new"), "content");
    EXPECT_EQ(RenameWithoutReplacing(dir.filePath("new"), dir.filePath("final")), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"final"});
    EXPECT_EQ(contentOf(dir.filePath("final")), "content");
}

TEST(RenameWithoutReplacing, AnExistingFileIsNeverReplaced) {
    QTemporaryDir dir;
    writeFile(dir.filePath("new"), "new");
    writeFile(dir.filePath("final"), "old");
    EXPECT_EQ(RenameWithoutReplacing(dir.filePath("new"), dir.filePath("final")), EEXIST);
    EXPECT_EQ(contentOf(dir.filePath("final")), "old");
    EXPECT_EQ(contentOf(dir.filePath("new")), "new");
}

}  // namespace
