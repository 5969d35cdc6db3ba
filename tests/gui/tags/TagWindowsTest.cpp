// The chooser and the editor, driven under the offscreen platform.
#include "support/RecordingMessageBoxes.h"
#include "support/TagTestFiles.h"
#include "core/tags/ChooserPaths.h"
#include "core/tags/Id3v1.h"
#include "gui/tags/frmChoose.h"
#include "gui/tags/frmTag.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace TagTestFiles;

namespace {

using Icon = RecordingMessageBoxes::Icon;

// Each test writes its files into a fresh temporary folder and reads back the message boxes the
// windows would have shown.
class TagWindows : public ::testing::Test {
protected:

    // A tiny MPEG-1 layer 3 file: one header, zeros, then `tail`.
    QString writeMp3(const QString& name, const QByteArray& tail, int audioSize = 4000) {
        // With the default size and a 128-byte tag as `tail`, the file is 4000 + 128 = 4128 bytes,
        // the size the editor reports.
        QByteArray bytes(audioSize, '\0');
        bytes.replace(0, 4, QByteArray("\xFF\xFB\x90\x64", 4));
        const QString path = dir.filePath(name);
        writeBytes(path, bytes + tail);
        return path;
    }

    // A failed write shows exactly one warning with this title and text.
    void expectWriteError() {
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
        EXPECT_EQ(messages.shown[0].title, "Access denided...");
        EXPECT_EQ(messages.shown[0].text,
                  "Can't write to file.  The source file may be in use or files on CD-ROM drive are read-only.");
    }

    QTemporaryDir dir;
    RecordingMessageBoxes messages;
};

QByteArray sampleTag() {
    // Genre 17 is shown by the editor as "Rock".
    return Id3v1::encode({"Song", "Singer", "Record", "1999", "Nice", 17});
}

TEST_F(TagWindows, EditorShowsTheTagAndTheMpegFacts) {
    frmTag editor(writeMp3("a.mp3", sampleTag()), messages);
    EXPECT_EQ(editor.windowTitle(), "ID3 Tag Editor");
    EXPECT_FALSE(editor.frmID3->isHidden());
    EXPECT_FALSE(editor.frmButtons->isHidden());
    EXPECT_TRUE(editor.frmNoTag->isHidden());
    EXPECT_TRUE(editor.cmdAdd->isHidden());
    EXPECT_EQ(editor.Title->text(), "Song");
    EXPECT_EQ(editor.Artist->text(), "Singer");
    EXPECT_EQ(editor.Album->text(), "Record");
    EXPECT_EQ(editor.Year->text(), "1999");
    EXPECT_EQ(editor.Comment->text(), "Nice");
    EXPECT_EQ(editor.Genre->currentText(), "Rock");
    EXPECT_EQ(editor.Genre->currentData().toInt(), 17);
    EXPECT_EQ(editor.Title->maxLength(), 30);
    EXPECT_EQ(editor.Comment->maxLength(), 30);
    EXPECT_EQ(editor.Year->maxLength(), 4);
    EXPECT_TRUE(editor.cmdSave->isDefault());

    // 4000 audio bytes plus the 128-byte tag give 4128.
    EXPECT_EQ(editor.labsize->text(), "Size: 4128 bytes");
    EXPECT_EQ(editor.lablength->text(), "Length: 0 seconds");
    EXPECT_EQ(editor.labLayer->text(), "MPEG 1.0 layer 3");
    EXPECT_EQ(editor.labBitRate->text(), "128Kbit");
    EXPECT_EQ(editor.labFreqChan->text(), "44100 Hz  Joint Stereo");
    EXPECT_EQ(editor.labcrc->text(), "CRCs:No");
    EXPECT_EQ(editor.labcopy->text(), "Copyrighted: No");
    EXPECT_EQ(editor.labOriginal->text(), "Original: Yes");
    EXPECT_EQ(editor.labEmphasis->text(), "Emphasis: None");
    EXPECT_TRUE(messages.shown.isEmpty());

    // The fonts are checked after `show`, the group titles bold and the fields and labels inside
    // them not.
    editor.show();
    for (QGroupBox* group : {editor.frmID3, editor.frmMPEG})
        EXPECT_TRUE(group->font().bold()) << group->title().toStdString();
    EXPECT_FALSE(editor.Title->font().bold());
    EXPECT_FALSE(editor.labsize->font().bold());
}

TEST_F(TagWindows, GenreListIsSortedWithGenreNumbersAsData) {
    frmTag editor(writeMp3("g.mp3", QByteArray()), messages);
    // 149 entries, each holding its distinct genre number as item data and showing the name
    // `Id3v1::genreName` gives it.
    ASSERT_EQ(editor.Genre->count(), 149);
    EXPECT_FALSE(editor.Genre->isEditable());
    QStringList shown;
    std::set<int> numbers;
    for (int i = 0; i < editor.Genre->count(); ++i) {
        shown << editor.Genre->itemText(i);
        const int number = editor.Genre->itemData(i).toInt();
        numbers.insert(number);
        EXPECT_EQ(Id3v1::genreName(number), editor.Genre->itemText(i));
    }
    EXPECT_EQ(numbers.size(), 149u);
    QStringList sorted = shown;
    // The shown order must equal a case-insensitive sort of the same names.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(shown, sorted);
    EXPECT_EQ(shown.first(), "A Cappella");
}

TEST_F(TagWindows, SaveWritesTheFieldsAndClosesTheEditor) {
    // The tag marker is rewritten in lower case; the editor still takes it for a tag.
    const QByteArray lowerCaseTag = QByteArray(sampleTag()).replace(0, 3, "tag");
    const QString path = writeMp3("s.mp3", lowerCaseTag);
    const QByteArray audio = readBytes(path).chopped(128);
    frmTag editor(path, messages);
    editor.show();
    editor.Title->setText("New title");
    editor.Year->setText("84");
    editor.Artist->clear();
    // "Goe" is stored as genre number 126, as the expected bytes below show.
    editor.Genre->setCurrentIndex(editor.Genre->findText("Goe"));
    editor.cmdSave->click();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_FALSE(editor.isVisible());
    const QByteArray after = readBytes(path);
    // The audio is unchanged and the file keeps its length, so the lower-case tag was overwritten
    // in place rather than a new one appended.
    EXPECT_EQ(after.chopped(128), audio);
    EXPECT_EQ(after.right(128), Id3v1::encode({"New title", "", "Record", "84", "Nice", 126}));
    // The two-digit year is padded with spaces to the four-byte field at offset 93.
    EXPECT_EQ(after.right(128).mid(93, 4), "84  ");
}

TEST_F(TagWindows, GenreBeyondTheListShowsNoneAndSavesAs255) {
    const QString path = writeMp3("n.mp3", Id3v1::encode({"x", "", "", "", "", 200}));
    frmTag editor(path, messages);
    // A genre number with no list entry leaves the combo on no selection (-1).
    EXPECT_EQ(editor.Genre->currentIndex(), -1);
    editor.cmdSave->click();
    // With no genre selected, the last byte of the tag, the genre, is written as 255.
    EXPECT_EQ(static_cast<unsigned char>(readBytes(path).back()), 255);
}

TEST_F(TagWindows, UntaggedFileOffersAddAndAddAppendsAnEmptyTag) {
    const QString path = writeMp3("u.mp3", QByteArray());
    const QByteArray before = readBytes(path);
    frmTag editor(path, messages);
    editor.show();
    EXPECT_TRUE(editor.frmID3->isHidden());
    EXPECT_TRUE(editor.frmButtons->isHidden());
    EXPECT_TRUE(editor.frmNoTag->isVisible());
    EXPECT_TRUE(editor.cmdAdd->isVisible());
    EXPECT_EQ(editor.labNoTag->text(), "This MP3 doesn't contain ID3 Tag");

    // Add appends an empty tag at once and keeps the editor open, now showing the tag group.
    editor.cmdAdd->click();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.frmID3->isVisible());
    EXPECT_TRUE(editor.cmdAdd->isHidden());
    EXPECT_EQ(editor.Genre->currentIndex(), -1);
    EXPECT_EQ(readBytes(path), before + Id3v1::emptyTagBytes());

    editor.Title->setText("Added");
    editor.cmdSave->click();
    EXPECT_EQ(Id3v1::readFile(path).tag.title, "Added");
    // The save overwrote the added tag, so the file grew only once by 128 bytes.
    EXPECT_EQ(readBytes(path).size(), before.size() + 128);
}

TEST_F(TagWindows, RemoveShortensTheFileAndClosesTheEditor) {
    const QString path = writeMp3("r.mp3", sampleTag());
    const QByteArray before = readBytes(path);
    frmTag editor(path, messages);
    editor.show();
    // Remove cuts the last 128 bytes and closes the editor as accepted.
    editor.cmdRemove->click();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(editor.windowTitle(), "Removing Tag");
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(readBytes(path), before.chopped(128));
}

TEST_F(TagWindows, CancelWritesNothing) {
    const QString path = writeMp3("c.mp3", sampleTag());
    const QByteArray before = readBytes(path);
    frmTag editor(path, messages);
    editor.show();
    editor.Title->setText("changed");
    // Cancel rejects the dialog and leaves the file byte for byte as it was.
    editor.cmdCancel->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(readBytes(path), before);
}

// A path that names a folder cannot be read or written: the fields stay
// empty with the tag group shown, and each write reports the write error.
TEST_F(TagWindows, UnwritablePathGivesTheWriteError) {
    const QString folder = dir.filePath("folder.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    using Press = void (*)(frmTag&);
    // Captureless lambdas convert to the plain function pointer type `Press`, so one loop can
    // drive each button.
    const std::vector<std::pair<const char*, Press>> presses = {
        {"save", [](frmTag& e) { e.cmdSave->click(); }},
        {"add", [](frmTag& e) { e.cmdAdd->click(); }},
        {"remove", [](frmTag& e) { e.cmdRemove->click(); }},
    };
    for (const auto& [name, press] : presses) {
        messages.shown.clear();
        // A fresh editor and an empty message list for each press, so each press must show its own
        // single warning.
        frmTag editor(folder, messages);
        editor.show();
        EXPECT_FALSE(editor.frmID3->isHidden()) << name;
        EXPECT_TRUE(editor.Title->text().isEmpty()) << name;
        EXPECT_EQ(editor.labsize->text(), "Size:") << name;  // no MPEG facts
        press(editor);
        expectWriteError();
        // After a failed write the editor stays open.
        EXPECT_TRUE(editor.isVisible()) << name;
    }
}

TEST_F(TagWindows, RemoveThatFailsKeepsItsCaption) {
    const QString path = writeMp3("gone.mp3", sampleTag());
    frmTag editor(path, messages);
    editor.show();
    ASSERT_TRUE(QFile::remove(path));
    // The editor opened a real file; only the write meets the folder.
    ASSERT_TRUE(QDir().mkpath(path));  // the file became a folder meanwhile
    editor.cmdRemove->click();
    expectWriteError();
    // The caption is set before the write is tried and is not put back when the write fails.
    EXPECT_EQ(editor.windowTitle(), "Removing Tag");
}

TEST_F(TagWindows, BadFilesOpenWithoutCrashing) {
    // `size` is the expected size label and `notMp3` whether the editor reports a file that is not
    // MP3.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* size;
        bool notMp3;
    };
    // The empty and the 100-byte files are reported as not MP3; the two files that start with 0xFF
    // bytes are not, whatever facts they yield.
    const std::vector<Case> cases = {
        {"empty.mp3", QByteArray(), "Size: 0 bytes", true},
        {"short.mp3", QByteArray(100, 'x'), "Size: 100 bytes", true},
        {"ff.mp3", QByteArray(5000, '\xFF'), "Size: 5000 bytes", false},
        {"truncated.mp3", QByteArray("\xFF\xFB", 2), "Size: 2 bytes", false},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        const QString path = dir.filePath(c.name);
        writeBytes(path, c.bytes);
        frmTag editor(path, messages);
        EXPECT_EQ(editor.labsize->text(), c.size) << c.name;
        ASSERT_EQ(messages.shown.size(), c.notMp3 ? 1 : 0) << c.name;
        if (c.notMp3) {
            EXPECT_EQ(messages.shown[0].title, "Error...");
            EXPECT_EQ(messages.shown[0].text, "Not a MP3 file...");
            EXPECT_EQ(messages.shown[0].icon, Icon::Critical);
            // When the file is not MP3, the MPEG fact labels keep their bare captions.
            EXPECT_EQ(editor.labcrc->text(), "CRCs:");
        }
        // Opening a bad file never writes to it.
        EXPECT_EQ(readBytes(path), c.bytes) << c.name;
    }
}

TEST_F(TagWindows, ChooserListsMp3FilesAndOpensTheEditorOnDoubleClick) {
    writeMp3("b.mp3", sampleTag());
    // The upper-case extension is listed too; the text file and the MP3 file in "sub" are not
    // listed at the top folder.
    writeMp3("A.MP3", QByteArray());
    writeBytes(dir.filePath("notes.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    writeMp3("sub/inner.mp3", QByteArray());

    QWidget mainWindow;
    mainWindow.show();
    // Opens the chooser as a top-level window and minimizes the main window; the chooser is found
    // by scanning the top-level widgets.
    openTagEditor(&mainWindow, messages);
    frmChoose* chooser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmChoose*>(w))
            chooser = c;
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(mainWindow.isMinimized());
    EXPECT_EQ(chooser->windowTitle(), "Select MP3 file");
    EXPECT_EQ(chooser->drvMP3->itemText(0), "/");
    // The chooser starts in the process's current folder, with "/" as the first drive entry.
    EXPECT_EQ(chooser->folder(), QDir::currentPath());

    chooser->setFolder(dir.path());
    auto items = [](QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    };
    EXPECT_EQ(items(chooser->fileMP3), (QStringList{"A.MP3", "b.mp3"}));
    // The folder list: the folders down to this one (marked), then "sub".
    const int depth = int(dir.path().count('/'));
    ASSERT_EQ(chooser->dirMP3->count(), depth + 2);
    EXPECT_EQ(chooser->dirMP3->currentRow(), depth);
    EXPECT_TRUE(chooser->dirMP3->currentItem()->font().bold());
    EXPECT_EQ(chooser->dirMP3->item(depth + 1)->text().trimmed(), "sub");

    // Activating the subfolder goes down into it; activating the row at `depth` comes back.
    emit chooser->dirMP3->itemActivated(chooser->dirMP3->item(depth + 1));
    EXPECT_EQ(chooser->folder(), dir.filePath("sub"));
    EXPECT_EQ(items(chooser->fileMP3), QStringList{"inner.mp3"});
    emit chooser->dirMP3->itemActivated(chooser->dirMP3->item(depth));
    EXPECT_EQ(chooser->folder(), QDir(dir.path()).absolutePath());

    // The editor is modal: look at it and close it from inside its loop.
    QString editedTitle;
    bool modal = false;
    // The zero-delay timer fires inside the editor's modal loop, started by the double-click
    // below, and closes it from there.
    QTimer::singleShot(0, [&] {
        if (auto* editor = qobject_cast<frmTag*>(QApplication::activeModalWidget())) {
            modal = editor->isModal();
            editedTitle = editor->Title->text();
            editor->cmdCancel->click();
        }
    });
    // Item 1 is "b.mp3", the file carrying the sample tag with title "Song".
    emit chooser->fileMP3->itemDoubleClicked(chooser->fileMP3->item(1));
    EXPECT_TRUE(modal);
    EXPECT_EQ(editedTitle, "Song");
    EXPECT_TRUE(chooser->isVisible());  // stays open for the next file

    // No drive selected: the folder is kept.
    chooser->drvMP3->setCurrentIndex(-1);  // no drive: the folder stays
    EXPECT_EQ(chooser->folder(), QDir(dir.path()).absolutePath());
    chooser->drvMP3->setCurrentIndex(0);
    EXPECT_EQ(chooser->folder(), "/");
    // One row for "/" itself plus one per subfolder of the root.
    EXPECT_EQ(chooser->dirMP3->count(), chooserSubfolders("/").size() + 1);
    chooser->close();
    // Lets the close take effect, after which the main window is restored.
    QApplication::processEvents();
    EXPECT_FALSE(mainWindow.isMinimized());
}

// The chooser always shows where it is: the chain of folders from the root,
// each shown under its parent with the current one marked, and a click on
// any folder above goes there.
TEST_F(TagWindows, ChooserShowsTheFolderChainAndAClickOnAnAncestorGoesThere) {
    // "one" holds the MP3 file; "two" is the folder shown, with "three" below it.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("one/two/three")));
    writeMp3("one/song.mp3", QByteArray());
    frmChoose chooser(messages);
    chooser.show();
    chooser.setFolder(dir.filePath("one/two"));
    QStringList shown;
    for (int i = 0; i < chooser.dirMP3->count(); ++i)
        shown << chooser.dirMP3->item(i)->text();
    const int depth = int(dir.path().count('/'));
    // The rows down to `dir` number depth + 1, then "one", "two" and "three"; each row is indented
    // two spaces per level, so `dir` itself, at row depth, has depth * 2 spaces.
    ASSERT_EQ(shown.size(), depth + 4);
    EXPECT_EQ(shown.first(), "/");
    EXPECT_EQ(shown.mid(depth), (QStringList{QString(depth * 2, ' ') + QFileInfo(dir.path()).fileName(),
                                             QString(depth * 2 + 2, ' ') + "one",
                                             QString(depth * 2 + 4, ' ') + "two",
                                             QString(depth * 2 + 6, ' ') + "three"}));
    EXPECT_EQ(chooser.dirMP3->currentItem()->text().trimmed(), "two");

    QListWidgetItem* one = chooser.dirMP3->item(depth + 1);
    // A single click on an ancestor row goes to that folder at once and lists its files.
    QTest::mouseClick(chooser.dirMP3->viewport(), Qt::LeftButton, {}, chooser.dirMP3->visualItemRect(one).center());
    EXPECT_EQ(chooser.folder(), dir.filePath("one"));
    EXPECT_EQ(chooser.fileMP3->count(), 1);
    QListWidgetItem* two = chooser.dirMP3->item(depth + 2);
    QTest::mouseClick(chooser.dirMP3->viewport(), Qt::LeftButton, {}, chooser.dirMP3->visualItemRect(two).center());
    // Here "two" is a subfolder of the current folder, so the single click leaves the folder as it
    // was.
    EXPECT_EQ(chooser.folder(), dir.filePath("one"));  // a subfolder takes a double-click
}

// The editor shows the Windows-1252 characters of a tag and, before saving
// characters the tag cannot hold as "?", asks; No keeps the file as it was.
TEST_F(TagWindows, EditorShowsWindows1252TextAndAsksBeforeLosingCharacters) {
    QByteArray tag = Id3v1::encode({"", "Band", "", "", "", 255});
    // Overwrites the first eleven bytes of the title field, which begins at offset 3 of the tag.
    tag.replace(3, 11, "5\x80 \x93quoted\x94");
    const QString path = writeMp3("euro.mp3", tag);
    const QByteArray before = readBytes(path);
    {
        frmTag editor(path, messages);
        editor.show();
        EXPECT_EQ(editor.Title->text(), QStringLiteral("5€ “quoted”"));
        editor.Artist->setText(QStringLiteral("Snow ☃ man"));
        // The recorded box answers No: nothing is written and the editor stays open.
        messages.answers = {false};
        editor.cmdSave->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].icon, Icon::Question);
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("☃"))) << messages.shown[0].text.toStdString();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(readBytes(path), before);

        // Yes saves with the lossy text and closes the editor as accepted.
        messages.answers = {true};
        editor.cmdSave->click();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    // Offsets 3 to 44 cover the 30-byte title, padded with spaces, and the first 12 bytes of the
    // artist field, where the snowman became "?".
    EXPECT_EQ(readBytes(path).right(128).mid(3, 42),
              QByteArray("5\x80 \x93quoted\x94").leftJustified(30, ' ') + "Snow ? man  ");

    messages.shown.clear();
    frmTag again(path, messages);
    // Every character now fits the tag, so saving asks nothing.
    again.cmdSave->click();  // nothing to lose: no question
    EXPECT_TRUE(messages.shown.isEmpty());
}

}  // namespace
