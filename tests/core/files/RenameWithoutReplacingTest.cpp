#include "core/files/RenameWithoutReplacing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
