#include "gui/skin/Skin.h"

#include "gui/skin/SkinLook.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window named for its own [Window] section, with controls of every kind
// the skin touches: plain ones, one with its own colours, one with its own
// font, one with its own style sheet, and controls inside a group.
class TestWindow : public QWidget {
    Q_OBJECT
public:
    TestWindow() {
        auto* layout = new QVBoxLayout(this);
        plain = new QLabel("Plain label");
        layout->addWidget(plain);
        ownColours = new QLabel("Red label");
        QPalette red = ownColours->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        ownColours->setPalette(red);
        layout->addWidget(ownColours);
        ownFont = new QLabel("Italic label");
        QFont italic;
        italic.setItalic(true);
        ownFont->setFont(italic);
        layout->addWidget(ownFont);
        button = new QPushButton("Button");
        button->setMinimumSize(120, 30);
        layout->addWidget(button);
        ownSheet = new QLineEdit("own sheet");
        ownSheet->setStyleSheet("QLineEdit { border: 2px solid #00ff00; }");
        layout->addWidget(ownSheet);
        group = new QGroupBox("Group");
        auto* inner = new QVBoxLayout(group);
        deep = new QLabel("Deep label");
        inner->addWidget(deep);
        auto* tree = new QTreeWidget;
        new QTreeWidgetItem(tree, {"Track 1"});
        inner->addWidget(tree);
        layout->addWidget(group);
        resize(320, 360);
    }
    QLabel* plain;
    QLabel* ownColours;
    QLabel* ownFont;
    QPushButton* button;
    QLineEdit* ownSheet;
    QGroupBox* group;
    QLabel* deep;
};

const SkinColor kPictureColour{0x20, 0xa0, 0x40};

const char* kTestSkin =
    "[Skin]\n"
    "name = Test\n"
    "[Palette]\n"
    "highlight = #c03020\n"
    "button = #4060a0\n"
    "tooltip-base = #fff0c0\n"
    "tooltip-text = #402000\n"
    "[Window]\n"
    "background = #336699\n"
    "text = #f0e0d0\n"
    "font = DejaVu Serif, 13, bold\n"
    "picture = tile.png\n"
    "[Window TestWindow]\n"
    "background = #993366\n"
    "[Control QPushButton]\n"
    "background = #aa5500\n"
    "text = #112299\n"
    "border = #3355ff\n";

// What every widget of a window looks like, for comparing before and after.
struct WidgetLook {
    QString widget;
    QPalette palette;
    bool paletteSet;
    QFont font;
    bool fontSet;
    QString styleSheet;
    bool operator==(const WidgetLook&) const = default;
};

std::vector<WidgetLook> LookOf(QWidget* window) {
    std::vector<WidgetLook> looks;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets)
        looks.push_back({QString::fromLatin1(w->metaObject()->className()) + "/" + w->objectName(), w->palette(),
                         w->testAttribute(Qt::WA_SetPalette), w->font(), w->testAttribute(Qt::WA_SetFont),
                         w->styleSheet()});
    return looks;
}

QImage Shot(QWidget* widget) {
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor CentreOf(QWidget* widget) {
    const QImage image = Shot(widget);
    return image.pixelColor(image.width() / 2, 4);
}

QColor Colour(SkinColor color) { return SkinLook::ColorOf(color); }
QColor Colour(const char* name) { return Colour(*ParseSkinColor(QString::fromLatin1(name))); }
QColor Turned(const char* name, int hue) { return Colour(ShiftHue(*ParseSkinColor(QString::fromLatin1(name)), hue)); }

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Colour(kPictureColour));
        ASSERT_TRUE(tile.save(folder.filePath("tile.png")));
        testSkin = WriteSkin("test.skn", kTestSkin);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString WriteSkin(const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    static QString Shipped(const char* name) {
        return QStringLiteral(SONVALE_SOURCE_DIR "/data/skins/") + QLatin1String(name);
    }

    QTemporaryDir folder;
    QString testSkin;
    TestWindow window;
    Skin skin{&window};
};

TEST_F(SkinTest, AppliedSkinDressesTheWindowAndEveryControl) {
    skin.LoadSkin(testSkin);
    skin.ApplySkin(window.plain);  // any widget of the window stands for it
    EXPECT_TRUE(skin.Wears(&window));

    // The window's own section gives its background; the picture is tiled on it.
    const QBrush back = window.palette().brush(QPalette::Window);
    ASSERT_FALSE(back.textureImage().isNull());
    EXPECT_EQ(back.textureImage().pixelColor(3, 3), Colour(kPictureColour));
    EXPECT_EQ(Shot(&window).pixelColor(2, 2), Colour(kPictureColour));
    EXPECT_EQ(window.plain->palette().color(QPalette::Window), Colour("#993366"));

    for (QLabel* label : {window.plain, window.deep}) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Colour("#f0e0d0"));
        EXPECT_EQ(label->palette().color(QPalette::Highlight), Colour("#c03020"));
        EXPECT_EQ(label->font().family(), "DejaVu Serif");
        EXPECT_EQ(label->font().pointSize(), 13);
        EXPECT_TRUE(label->font().bold());
    }
    // Own colours and font attributes stay.
    EXPECT_EQ(window.ownColours->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(window.ownColours->palette().color(QPalette::Highlight), Colour("#c03020"));
    EXPECT_TRUE(window.ownFont->font().italic());
    EXPECT_EQ(window.ownFont->font().family(), "DejaVu Serif");

    // The controls' rules: a flat orange button.
    EXPECT_EQ(CentreOf(window.button), Colour("#aa5500"));
    EXPECT_TRUE(window.ownSheet->styleSheet().endsWith("QLineEdit { border: 2px solid #00ff00; }"));
}

TEST_F(SkinTest, TooltipsWearTheSkinsTooltipColours) {
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    QToolTip::showText(window.plain->mapToGlobal(QPoint(5, 5)), "A tip with some words", window.plain);
    QWidget* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        return tip != nullptr;
    }, 2000));
    const QImage shot = Shot(tip);
    EXPECT_EQ(shot.pixelColor(0, 0), Colour("#402000")) << "the border";
    EXPECT_EQ(shot.pixelColor(2, 2), Colour("#fff0c0")) << "the background";
    QToolTip::hideText();
}

TEST_F(SkinTest, RemovingTheSkinRestoresTheWindowExactly) {
    // A window's own style sheet, as the tag editor has one.
    window.setStyleSheet("QGroupBox { font-weight: bold; }");
    const std::vector<WidgetLook> before = LookOf(&window);
    const QImage plainShot = Shot(&window);

    for (const QString& file : {testSkin, Shipped("default.skn"), Shipped("midnight.skn"), Shipped("ember.skn")}) {
        skin.LoadSkin(file);
        skin.ApplySkin(&window);
        skin.HueControl().SetHue(75, true);
        EXPECT_NE(Shot(&window), plainShot) << file.toStdString();
        skin.RemoveSkin();
        EXPECT_FALSE(skin.IsLoaded());
        EXPECT_FALSE(skin.Wears(&window));
        EXPECT_EQ(LookOf(&window), before) << file.toStdString();
        EXPECT_EQ(Shot(&window), plainShot) << file.toStdString();
    }
}

TEST_F(SkinTest, HueTurnsEveryColourOfTheSkin) {
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    EXPECT_EQ(skin.HueControl().GetHue(), 0);
    for (const int hue : {120, 250}) {
        skin.HueControl().SetHue(hue, false);
        EXPECT_EQ(skin.HueControl().GetHue(), hue);
        EXPECT_EQ(window.plain->palette().color(QPalette::WindowText), Turned("#f0e0d0", hue));
        EXPECT_EQ(window.plain->palette().color(QPalette::Highlight), Turned("#c03020", hue));
        EXPECT_EQ(window.plain->palette().color(QPalette::Window), Turned("#993366", hue));
        EXPECT_EQ(window.plain->palette().color(QPalette::Button), Turned("#4060a0", hue));
        EXPECT_EQ(CentreOf(window.button), Turned("#aa5500", hue));
        EXPECT_EQ(window.palette().brush(QPalette::Window).textureImage().pixelColor(0, 0),
                  Colour(ShiftHue(kPictureColour, hue)));
    }
    skin.HueControl().SetHue(0, false);
    EXPECT_EQ(CentreOf(window.button), Colour("#aa5500"));
}

TEST_F(SkinTest, HueIsReportedInZeroTo359) {
    for (const auto& [asked, reported] : std::vector<std::pair<int, int>>{{360, 0}, {480, 120}, {-30, 330}}) {
        skin.HueControl().SetHue(asked, false);
        EXPECT_EQ(skin.HueControl().GetHue(), reported) << asked;
    }
}

TEST_F(SkinTest, LoadingSetsTheHueBackToTheSkinsOwnColours) {
    skin.LoadSkin(testSkin);
    skin.HueControl().SetHue(90, true);
    skin.LoadSkin(testSkin);
    EXPECT_EQ(skin.HueControl().GetHue(), 0);
}

TEST_F(SkinTest, HueReachesEveryWindowInTheLoadedSkinOnly) {
    TestWindow second, older;
    skin.LoadSkin(Shipped("ember.skn"));
    skin.ApplySkin(&older);
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    skin.LoadSkin(testSkin);  // a second window loads the same file again
    skin.ApplySkin(&second);
    const QPalette olderLook = older.plain->palette();

    skin.HueControl().SetHue(200, false);
    EXPECT_EQ(window.plain->palette().color(QPalette::WindowText), Turned("#f0e0d0", 200));
    EXPECT_EQ(second.plain->palette().color(QPalette::WindowText), Turned("#f0e0d0", 200));
    EXPECT_EQ(older.plain->palette(), olderLook);
}

TEST_F(SkinTest, ABadFileLeavesTheLoadedSkinInPlace) {
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    const std::vector<WidgetLook> dressed = LookOf(&window);
    const std::vector<std::pair<const char*, QString>> bad = {
        {"missing", folder.filePath("missing.skn")},
        {"empty", WriteSkin("empty.skn", "")},
        {"malformed", WriteSkin("malformed.skn", "[Skin]\nname = Broken\n[Window]\nbackground = #zzzzzz\n")},
        {"no skin", WriteSkin("binary.skn", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10))},
        {"missing picture", WriteSkin("nopicture.skn", "[Skin]\nname = P\n[Window]\npicture = gone.png\n")},
        {"a picture that is no picture", WriteSkin("badpicture.skn", "[Skin]\nname = P\n[Window]\npicture = test.skn\n")},
        {"a folder", folder.path()},
    };
    for (const auto& [what, file] : bad) {
        EXPECT_THROW(skin.LoadSkin(file), SkinLoadError) << what;
        EXPECT_EQ(skin.LoadedFile(), QFileInfo(testSkin).absoluteFilePath()) << what;
        EXPECT_EQ(LookOf(&window), dressed) << what;
    }
    // The skin held is still the one windows get.
    TestWindow next;
    skin.ApplySkin(&next);
    EXPECT_EQ(next.plain->palette().color(QPalette::WindowText), Colour("#f0e0d0"));
}

TEST_F(SkinTest, WithoutASkinLoadedTheWindowStaysPlain) {
    const std::vector<WidgetLook> before = LookOf(&window);
    skin.ApplySkin(&window);
    EXPECT_FALSE(skin.Wears(&window));
    EXPECT_EQ(LookOf(&window), before);
}

TEST_F(SkinTest, RemovingFromTheHostOnlyLeavesOtherWindowsDressed) {
    TestWindow other;
    const std::vector<WidgetLook> hostBefore = LookOf(&window);
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    skin.ApplySkin(&other);
    skin.RemoveSkin(false);
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_EQ(LookOf(&window), hostBefore);
    EXPECT_TRUE(skin.Wears(&other));
    EXPECT_EQ(other.plain->palette().color(QPalette::WindowText), Colour("#f0e0d0"));
    skin.RemoveSkin();
    EXPECT_FALSE(skin.Wears(&other));
    EXPECT_EQ(other.plain->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
}

TEST_F(SkinTest, DialogsOfASkinnedWindowStayPlain) {
    const auto makeDialog = [](QWidget* parent) {
        auto* dialog = new QDialog(parent);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel("Question"));
        layout->addWidget(new QPushButton("OK"));
        dialog->resize(200, 100);
        return dialog;
    };
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    QDialog* child = makeDialog(&window);  // opened after the skin
    std::unique_ptr<QDialog> alone(makeDialog(nullptr));
    child->show();
    alone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(child));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alone.get()));
    EXPECT_EQ(child->palette(), QApplication::palette());
    EXPECT_NE(QString::fromLatin1(child->findChild<QPushButton*>()->style()->metaObject()->className()),
              "QStyleSheetStyle");
    EXPECT_EQ(Shot(child), Shot(alone.get()));
}

TEST_F(SkinTest, ControlsAddedLaterWearTheSkinAndComeOffWithIt) {
    skin.LoadSkin(testSkin);
    skin.ApplySkin(&window);
    auto* late = new QLabel("Late", window.group);
    window.group->layout()->addWidget(late);
    late->show();
    QApplication::processEvents();
    EXPECT_EQ(late->palette().color(QPalette::WindowText), Colour("#f0e0d0"));
    auto* lateButton = new QPushButton("Late button", &window);  // straight inside the window
    lateButton->setGeometry(0, 0, 120, 30);
    lateButton->show();
    QApplication::processEvents();
    EXPECT_EQ(CentreOf(lateButton), Colour("#aa5500"));

    skin.RemoveSkin();
    EXPECT_EQ(late->palette(), window.deep->palette());
    EXPECT_FALSE(late->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(lateButton->styleSheet(), QString());
}

TEST_F(SkinTest, ClosedWindowsAreForgotten) {
    skin.LoadSkin(testSkin);
    auto closing = std::make_unique<TestWindow>();
    skin.ApplySkin(closing.get());
    skin.ApplySkin(&window);
    closing.reset();
    skin.HueControl().SetHue(40, false);
    EXPECT_EQ(window.plain->palette().color(QPalette::WindowText), Turned("#f0e0d0", 40));
    skin.RemoveSkin();
    EXPECT_FALSE(skin.Wears(&window));
}

}  // namespace

#include "SkinTest.moc"
