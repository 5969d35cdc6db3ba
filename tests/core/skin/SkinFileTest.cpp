#include "core/skin/SkinFile.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFolder = QStringLiteral("/skins/mine");

SkinReadResult Parse(const QByteArray& text) { return SkinFile::Parse(text, kFolder); }

SkinData ParseGood(const QByteArray& text) {
    const SkinReadResult result = Parse(text);
    EXPECT_TRUE(result.skin.has_value()) << result.error.toStdString();
    return result.skin.value_or(SkinData{});
}

const QByteArray kMinimal = "[Skin]\nname = Plain\n";

TEST(SkinFile, ReadsEverySection) {
    const SkinData skin = ParseGood(
        "# a comment\n"
        "; another\n"
        "[Skin]\n"
        "name = Deep Sea\n"
        "author = Someone\n"
        "\n"
        "[Palette]\n"
        "window = #102030\n"
        "highlighted-text = #FFFFFF\n"
        "disabled-text = #808080\n"
        "[Window]\n"
        "background = #112233\n"
        "text = #ddeeff\n"
        "font = DejaVu Sans, 10\n"
        "picture = waves.png\n"
        "[Window frmMain]\n"
        "picture = pictures/../main.png\n"
        "font = DejaVu Serif, 12, bold italic\n"
        "[Control QPushButton]\n"
        "background = #010203 #040506\n"
        "hover-background = #070809\n"
        "text = #0a0b0c\n"
        "border = #0d0e0f\n"
        "radius = 4\n"
        "padding = 0\n"
        "font = Mono, 8, italic\n"
        "[control QLineEdit]\n"
        "selection-background = #123456\n");
    EXPECT_EQ(skin.name, "Deep Sea");
    EXPECT_EQ(skin.author, "Someone");
    ASSERT_EQ(skin.palette.size(), 3u);
    EXPECT_EQ(skin.palette.at(SkinPaletteRole::Window), (SkinColor{0x10, 0x20, 0x30}));
    EXPECT_EQ(skin.palette.at(SkinPaletteRole::HighlightedText), (SkinColor{255, 255, 255}));
    EXPECT_EQ(skin.palette.at(SkinPaletteRole::DisabledText), (SkinColor{128, 128, 128}));
    EXPECT_EQ(skin.window.background, (SkinColor{0x11, 0x22, 0x33}));
    EXPECT_EQ(skin.window.text, (SkinColor{0xdd, 0xee, 0xff}));
    EXPECT_EQ(skin.window.font, (SkinFont{"DejaVu Sans", 10, false, false}));
    EXPECT_EQ(skin.window.picture, "/skins/mine/waves.png");
    ASSERT_TRUE(skin.windows.contains("frmMain"));
    EXPECT_EQ(skin.windows["frmMain"].picture, "/skins/mine/main.png");
    EXPECT_EQ(skin.windows["frmMain"].font, (SkinFont{"DejaVu Serif", 12, true, true}));
    ASSERT_EQ(skin.controls.size(), 2u);
    const ControlLook& button = skin.controls[0];
    EXPECT_EQ(button.className, "QPushButton");
    EXPECT_EQ(button.background, (SkinFill{SkinColor{1, 2, 3}, SkinColor{4, 5, 6}}));
    EXPECT_EQ(button.hoverBackground, (SkinFill{SkinColor{7, 8, 9}, std::nullopt}));
    EXPECT_EQ(button.text, (SkinColor{10, 11, 12}));
    EXPECT_EQ(button.border, (SkinColor{13, 14, 15}));
    EXPECT_EQ(button.radius, 4);
    EXPECT_EQ(button.padding, 0);
    EXPECT_EQ(button.font, (SkinFont{"Mono", 8, false, true}));
    EXPECT_FALSE(button.pressedBackground.has_value());
    EXPECT_EQ(skin.controls[1].className, "QLineEdit");
    EXPECT_EQ(skin.controls[1].selectionBackground, (SkinColor{0x12, 0x34, 0x56}));
}

TEST(SkinFile, AcceptsTheFormsOfPlainText) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"CR LF line ends", "[Skin]\r\nname = Plain\r\n"},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF[Skin]\nname = Plain\n"},
        {"blanks and tabs around", "  [ Skin ]  \n\tname\t=\tPlain  \n"},
        {"keys and keywords in any case", "[SKIN]\nNAME = Plain\n"},
        {"no line end at the end", "[Skin]\nname = Plain"},
        {"an empty section", "[Skin]\nname = Plain\n[Palette]\n"},
    };
    for (const auto& [what, text] : cases) {
        const SkinReadResult result = Parse(text);
        ASSERT_TRUE(result.skin.has_value()) << what << ": " << result.error.toStdString();
        EXPECT_EQ(result.skin->name, "Plain") << what;
    }
    EXPECT_EQ(ParseGood("[Skin]\nname = Smörgås ✓\n").name, QString::fromUtf8("Smörgås ✓"));
}

TEST(SkinFile, RefusesMalformedTextAndSaysWhere) {
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"", "the file is empty"},
        {" \n\n\t\n", "the file is empty"},
        {"# only a comment\n", "the file has no [Skin] section"},
        {"[Palette]\nwindow = #000000\n", "the file has no [Skin] section"},
        {"[Skin]\nauthor = Me\n", "the file has no [Skin] section"},
        {"name = Plain\n", "line 1: the key \"name\" stands before any section"},
        {"[Skin]\nname = Plain\nthis is no key\n", "line 3: expected a section header"},
        {"[Skin\nname = Plain\n", "line 1: a section header ends"},
        {"[Skin]\nname = Plain\n[Colours]\n", "line 3: unknown section [Colours]"},
        {"[Skin]\nname = Plain\n[Control]\n", "line 3: unknown section"},
        {"[Skin]\nname = Plain\n[Control Q{Bad}]\n", "line 3: unknown section"},
        {"[Skin]\nname = Plain\n[Control QPushButton, QLabel]\n", "line 3: unknown section"},
        {"[Skin]\nname = Plain\n[Window a b]\n", "line 3: unknown section"},
        {"[Skin]\nname = Plain\n[Palette]\n[palette]\n", "line 4: the section [palette] appears twice"},
        {"[Skin]\nname = Plain\nname = Again\n", "line 3: the key \"name\" appears twice"},
        {"[Skin]\nname = \n", "line 2: the text must have 1 to 100 characters"},
        {"[Skin]\nname = Plain\ncolour = red\n", "line 3: unknown key \"colour\" in [Skin]"},
        {"[Skin]\nname = Plain\n[Palette]\nwindow = blue\n", "line 4: \"blue\" is not a colour"},
        {"[Skin]\nname = Plain\n[Palette]\nbackground = #000000\n", "line 4: unknown key \"background\""},
        {"[Skin]\nname = Plain\n[Window]\nbackground = #00000\n", "line 4: \"#00000\" is not a colour"},
        {"[Skin]\nname = Plain\n[Window]\npicture = /etc/passwd\n", "line 4: \"/etc/passwd\" is not a picture"},
        {"[Skin]\nname = Plain\n[Window]\npicture =\n", "line 4: \"\" is not a picture"},
        {"[Skin]\nname = Plain\n[Window]\nradius = 3\n", "line 4: unknown key \"radius\" in [Window]"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans\n", "line 4: \"Sans\" is not a font"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans, big\n", "line 4: \"big\" is not a font size"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans, 3\n", "line 4: \"3\" is not a font size"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans, 73\n", "line 4: \"73\" is not a font size"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans, 9, heavy\n", "line 4: \"heavy\" is not a font style"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans, 9, bold bold\n", "line 4: \"bold\" is not a font style"},
        {"[Skin]\nname = Plain\n[Window]\nfont = Sans\"; }, 9\n", "line 4: \"Sans\"; }\" is not a font family"},
        {"[Skin]\nname = Plain\n[Window]\nfont = , 9\n", "line 4: \"\" is not a font family"},
        {"[Skin]\nname = Plain\n[Control QLabel]\nbackground = #000000 #111111 #222222\n",
         "line 4: \"#000000 #111111 #222222\" is not a colour or a pair"},
        {"[Skin]\nname = Plain\n[Control QLabel]\nradius = 33\n", "line 4: \"33\" is not a number of pixels"},
        {"[Skin]\nname = Plain\n[Control QLabel]\npadding = -1\n", "line 4: \"-1\" is not a number of pixels"},
        {"[Skin]\nname = Plain\n[Control QLabel]\npicture = a.png\n", "line 4: unknown key \"picture\""},
        {QByteArray("[Skin]\nname = Plain\n") + QByteArray(1, '\0'), "the file is not text"},
        {"[Skin]\nname = Pl\xff\xfe" "ain\n", "the file is not UTF-8 text"},
        {QByteArray(SkinFile::MaxSize + 1, '#'), "the file is larger than 256 KiB"},
    };
    for (const auto& [text, error] : cases) {
        const SkinReadResult result = Parse(text);
        EXPECT_FALSE(result.skin.has_value()) << text.left(80).toStdString();
        EXPECT_TRUE(result.error.startsWith(error)) << "got \"" << result.error.toStdString() << "\", wanted \""
                                                    << error.toStdString() << "\"";
    }
}

TEST(SkinFile, WindowSectionOverridesTheCommonOne) {
    const SkinData skin = ParseGood(kMinimal +
                                    "[Window]\nbackground = #111111\ntext = #222222\npicture = all.png\n"
                                    "[Window frmTag]\ntext = #333333\n");
    const WindowLook tag = skin.LookOfWindow("frmTag");
    EXPECT_EQ(tag.background, (SkinColor{0x11, 0x11, 0x11}));
    EXPECT_EQ(tag.text, (SkinColor{0x33, 0x33, 0x33}));
    EXPECT_EQ(tag.picture, "/skins/mine/all.png");
    EXPECT_EQ(skin.LookOfWindow("frmcddb"), skin.window);
}

// Every colour of the skin, wherever it stands, turns by the hue.
TEST(SkinFile, HueTurnsEveryColour) {
    const SkinData skin = ParseGood(kMinimal +
                                    "[Palette]\nwindow = #204060\nhighlight = #c03020\n"
                                    "[Window]\nbackground = #336699\ntext = #102030\n"
                                    "[Window frmMain]\nbackground = #993366\n"
                                    "[Control QPushButton]\nbackground = #aa5500 #55aa00\nhover-background = #0055aa\n"
                                    "pressed-background = #aa0055 #00aa55\ntext = #112299\nhover-text = #992211\n"
                                    "pressed-text = #229911\nborder = #3355ff\nhover-border = #ff5533\n"
                                    "selection-background = #33ff55\nselection-text = #5533ff\n");
    std::vector<SkinColor> before;
    SkinData copy = skin;
    copy.ForEachColor([&before](SkinColor& c) { before.push_back(c); });
    EXPECT_EQ(before.size(), 2u + 2u + 1u + 2u + 1u + 2u + 7u);

    for (const int hue : {45, 180, 300}) {
        SkinData turned = skin.WithHue(hue);
        std::vector<SkinColor> after;
        turned.ForEachColor([&after](SkinColor& c) { after.push_back(c); });
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], ShiftHue(before[i], hue)) << "colour " << i << " by " << hue;
        EXPECT_EQ(turned.name, skin.name);
        EXPECT_EQ(turned.window.picture, skin.window.picture);
    }
    EXPECT_EQ(skin.WithHue(0), skin);
    EXPECT_EQ(skin.WithHue(360), skin);
}

TEST(SkinFile, ReadNamesTheFileInItsErrors) {
    QTemporaryDir folder;
    const QString missing = folder.filePath("missing.skn");
    SkinReadResult result = SkinFile::Read(missing);
    EXPECT_FALSE(result.skin);
    EXPECT_TRUE(result.error.startsWith(missing + ": ")) << result.error.toStdString();

    const QString empty = folder.filePath("empty.skn");
    QFile(empty).open(QIODevice::WriteOnly);
    result = SkinFile::Read(empty);
    EXPECT_EQ(result.error, empty + ": the file is empty");

    EXPECT_FALSE(SkinFile::Read(folder.path()).skin) << "a folder is no skin";

    const QString good = folder.filePath("good.skn");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kMinimal + "[Window]\npicture = back.png\n");
    file.close();
    result = SkinFile::Read(good);
    ASSERT_TRUE(result.skin) << result.error.toStdString();
    EXPECT_EQ(result.skin->window.picture, QDir(folder.path()).filePath("back.png"));
}

// The colour behind a skin's windows.
SkinColor BackgroundOf(const SkinData& skin) {
    if (skin.window.background)
        return *skin.window.background;
    const auto window = skin.palette.find(SkinPaletteRole::Window);
    EXPECT_NE(window, skin.palette.end()) << skin.name.toStdString() << " has no background colour";
    return window == skin.palette.end() ? SkinColor{} : window->second;
}

// The skins the installation ships read without fault and look clearly
// different from each other.
TEST(SkinFile, ShippedSkinsReadAndDiffer) {
    const QDir skins(QStringLiteral(SONVALE_SOURCE_DIR "/data/skins"));
    std::vector<SkinData> read;
    for (const QString& name : skins.entryList({"*.skn"}, QDir::Files)) {
        const SkinReadResult result = SkinFile::Read(skins.filePath(name));
        ASSERT_TRUE(result.skin) << result.error.toStdString();
        read.push_back(*result.skin);
    }
    ASSERT_GE(read.size(), 3u);
    EXPECT_TRUE(skins.exists("default.skn"));
    for (size_t i = 0; i < read.size(); ++i)
        for (size_t j = i + 1; j < read.size(); ++j) {
            const HsvColor a = ToHsv(BackgroundOf(read[i]));
            const HsvColor b = ToHsv(BackgroundOf(read[j]));
            const double hueApart = std::min(std::abs(a.hue - b.hue), 360 - std::abs(a.hue - b.hue));
            EXPECT_TRUE(std::abs(a.value - b.value) > 0.25 || hueApart > 60)
                << read[i].name.toStdString() << " and " << read[j].name.toStdString() << " look alike";
            EXPECT_NE(read[i].name, read[j].name);
        }
}

TEST(SkinFile, TheFormatsOwnExampleReads) {
    QFile readme(QStringLiteral(SONVALE_SOURCE_DIR "/data/skins/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    const qsizetype start = text.indexOf("```ini\n");
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf("```", start + 7);
    ASSERT_GT(end, start);
    const SkinData skin = ParseGood(text.mid(start + 7, end - start - 7));
    EXPECT_EQ(skin.name, "Sea");
    EXPECT_EQ(skin.controls.size(), 1u);
}

}  // namespace
