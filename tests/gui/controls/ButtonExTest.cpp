/*
 * Tests for the ButtonEx control, written with GoogleTest and QtTest. Plain tests build a bare
 * ButtonEx and check its defaults, property signals, the save and restore of properties, refused
 * values and how the access key is parsed. The ButtonExTest fixture places the button in a shown
 * window and gives it colours of its own. Drawing tests then grab the button and compare exact
 * pixels against those colours. Event tests move the real cursor or send mouse, key and help
 * events, and record the button's signals with QSignalSpy.
 */
#include "gui/controls/ButtonEx.h"

#include "support/QtPrinters.h"
#include "gui/controls/InvalidPropertyValue.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Colours no style uses, so every pixel tells where it came from.
const QColor kBack(0xe0, 0xe0, 0xd0);
const QColor kFore(0x00, 0x80, 0x00);
const QColor kHighlight(0xd0, 0x00, 0x60);
const QColor kLight(0xff, 0xff, 0xf0);
const QColor kMidlight(0xc8, 0xc8, 0xf8);
const QColor kDark(0x60, 0x60, 0xa0);
const QColor kShadow(0x20, 0x20, 0x40);
const QColor kGreyText(0x90, 0x90, 0x90);
const QPoint kFarAway(780, 780);

QColor PixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Counts exact colour matches. This is only meaningful because the fixture turns off antialiasing,
// so no blended pixels appear.
int CountOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// Unites a 1 by 1 rectangle for each matching pixel into their bounding box. With no match the
// result stays a null QRect, which compares equal only to another empty box.
QRect BoxOf(const QImage& image, const QColor& color) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A square picture of `size` in `inside` with a one-pixel border of `border`.
QPixmap FramedSquare(int size, const QColor& border, const QColor& inside) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(border);
    // The temporary QPainter is destroyed at the end of this statement, so painting on the image
    // is finished before the image is converted.
    QPainter(&image).fillRect(1, 1, size - 2, size - 2, inside);
    return QPixmap::fromImage(image);
}

// A button of 80 by 24 pixels in a shown window, with colours of its own;
// the cursor starts far from it.
class ButtonExTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cursor starts far outside the window so that no hover is in progress when a test
        // begins.
        QCursor::setPos(kFarAway);
        window.setGeometry(40, 40, 240, 120);
        button = new ButtonEx(&window);
        button->move(30, 30);
        QPalette colors = button->palette();
        colors.setColor(QPalette::Light, kLight);
        colors.setColor(QPalette::Midlight, kMidlight);
        colors.setColor(QPalette::Dark, kDark);
        colors.setColor(QPalette::Shadow, kShadow);
        // Only the Disabled group gets the grey text colour, so the disabled silhouette test can
        // find it by its exact value.
        colors.setColor(QPalette::Disabled, QPalette::WindowText, kGreyText);
        button->setPalette(colors);
        button->setBackColor(kBack);
        button->setForeColor(kFore);
        button->setHighlightColor(kHighlight);
        button->setCaption(QStringLiteral("HH"));
        // Without antialiasing the caption's pixels have the caption's colour.
        QFont plain = button->font();
        plain.setStyleStrategy(QFont::NoAntialias);
        button->setFont(plain);
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(150, 30, 40, 24);
        window.show();
        // Focus is moved to the other widget and the test waits for the frame to clear, because
        // focus changes arrive as events. Every test therefore starts without the focus frame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !button->FocusFrame(); }, 1000));
    }

    // grab() renders the widget off screen. Converting to RGB32 gives opaque pixels that compare
    // equal to the plain QColor constants.
    QImage Shot() { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void CursorTo(QPoint local) {
        QCursor::setPos(button->mapToGlobal(local));
        // Processing events delivers the move caused by the cursor change to the button before the
        // caller checks its state.
        QApplication::processEvents();
    }
    // Two moves over the button: the first starts the watch, the second
    // draws the hot state.
    void Hover(QPoint local = QPoint(40, 12)) {
        CursorTo(local);
        // The second position is one pixel to the right, so it counts as a real move rather than a
        // repeat of the same position.
        CursorTo(local + QPoint(1, 0));
    }

    QWidget window;
    ButtonEx* button = nullptr;
    QWidget* other = nullptr;
    // The fixture takes its width and height from DefaultSize. The defaults test expects this to
    // be 80 by 24.
    int w = ButtonEx::DefaultSize.width();
    int h = ButtonEx::DefaultSize.height();
};

// A fresh button has these values, and because each of them is a default, WriteProperties returns
// an empty map.
TEST(ButtonExDefaults, StartsWithTheDocumentedValues) {
    ButtonEx button;
    const QPalette system = QApplication::palette();
    EXPECT_EQ(button.Appearance(), 1);
    EXPECT_EQ(button.BackColor(), system.color(QPalette::Button));
    EXPECT_EQ(button.Caption(), QStringLiteral("ButtonEx1"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.ForeColor(), system.color(QPalette::ButtonText));
    EXPECT_EQ(button.HighlightColor(), system.color(QPalette::ButtonText));
    EXPECT_FALSE(button.HighlightPicture());
    EXPECT_TRUE(button.MouseIcon().isNull());
    EXPECT_EQ(button.MousePointer(), 0);
    EXPECT_TRUE(button.Picture().isNull());
    EXPECT_FALSE(button.RightToLeft());
    EXPECT_EQ(button.ToolTipText(), QString());
    EXPECT_EQ(button.TransparentColor(), QColor(0, 0, 255));
    EXPECT_EQ(button.WhatsThisHelpID(), 0);
    EXPECT_EQ(button.size(), QSize(80, 24));
    EXPECT_EQ(button.DrawState(), ButtonEx::Normal);
    EXPECT_FALSE(button.FocusFrame());
    EXPECT_EQ(button.Timer1->interval(), 1);
    EXPECT_FALSE(button.Timer1->isActive());
    EXPECT_TRUE(button.WriteProperties().isEmpty());
}

struct SetterCase {
    const char* property;
    std::function<void(ButtonEx&)> set;
};

// Each setter runs on a fresh button. A setter may emit PropertyChanged more than once, so the
// test checks only the name in the last emission. It also checks that WriteProperties now stores
// the value under that name.
TEST(ButtonExProperties, EverySetterReportsItsProperty) {
    const std::vector<SetterCase> cases = {
        {"Appearance", [](ButtonEx& b) { b.setAppearance(0); }},
        {"BackColor", [](ButtonEx& b) { b.setBackColor(Qt::yellow); }},
        {"Caption", [](ButtonEx& b) { b.setCaption("&Go"); }},
        {"Enabled", [](ButtonEx& b) { b.setEnabled(false); }},
        {"ForeColor", [](ButtonEx& b) { b.setForeColor(Qt::red); }},
        {"Font", [](ButtonEx& b) { b.setFont(QFont("DejaVu Serif", 15)); }},
        {"HighlightColor", [](ButtonEx& b) { b.setHighlightColor(Qt::blue); }},
        {"HighlightPicture", [](ButtonEx& b) { b.setHighlightPicture(true); }},
        {"MouseIcon", [](ButtonEx& b) { b.setMouseIcon(FramedSquare(8, Qt::black, Qt::white)); }},
        {"MousePointer", [](ButtonEx& b) { b.setMousePointer(11); }},
        {"Picture", [](ButtonEx& b) { b.setPicture(FramedSquare(8, Qt::blue, Qt::red)); }},
        {"RightToLeft", [](ButtonEx& b) { b.setRightToLeft(true); }},
        {"ToolTipText", [](ButtonEx& b) { b.setToolTipText("tip"); }},
        {"TransparentColor", [](ButtonEx& b) { b.setTransparentColor(QColor()); }},
        {"WhatsThisHelpID", [](ButtonEx& b) { b.setWhatsThisHelpID(42); }},
    };
    for (const SetterCase& c : cases) {
        ButtonEx button;
        QSignalSpy reported(&button, &ButtonEx::PropertyChanged);
        c.set(button);
        // ASSERT inside the loop ends the whole test at the first property that reports nothing.
        ASSERT_GE(reported.count(), 1) << c.property;
        EXPECT_EQ(reported.last().at(0).toString(), QString::fromLatin1(c.property));
        // The changed value is saved under the property's name.
        EXPECT_TRUE(button.WriteProperties().contains(QString::fromLatin1(c.property))) << c.property;
    }
}

TEST(ButtonExProperties, BagRoundTripRestoresEveryValueAndDefaultsAreNotWritten) {
    ButtonEx source;
    source.setAppearance(0);
    source.setBackColor(Qt::yellow);
    source.setCaption("&Convert");
    source.setEnabled(false);
    source.setForeColor(Qt::darkGreen);
    source.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
    source.setHighlightColor(Qt::magenta);
    source.setHighlightPicture(true);
    source.setMousePointer(2);
    source.setPicture(FramedSquare(12, Qt::blue, Qt::red));
    source.setRightToLeft(true);
    source.setToolTipText("Convert the files");
    // An invalid QColor differs from the default pure blue, so the value is saved. The drawing
    // test below shows that an invalid colour makes the picture's (1, 1) pixel transparent.
    source.setTransparentColor(QColor());
    source.setWhatsThisHelpID(7);
    const QVariantMap bag = source.WriteProperties();
    // 14 of the 15 properties differ from their defaults; MouseIcon is left unset.
    EXPECT_EQ(bag.size(), 14);  // all but MouseIcon, which has no picture

    ButtonEx copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Appearance(), 0);
    EXPECT_EQ(copy.BackColor(), QColor(Qt::yellow));
    EXPECT_EQ(copy.Caption(), "&Convert");
    EXPECT_EQ(copy.AccessKey(), QChar('C'));
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_EQ(copy.ForeColor(), QColor(Qt::darkGreen));
    EXPECT_EQ(copy.font(), source.font());
    EXPECT_EQ(copy.HighlightColor(), QColor(Qt::magenta));
    EXPECT_TRUE(copy.HighlightPicture());
    EXPECT_EQ(copy.MousePointer(), 2);
    // Reading MousePointer 2 also sets the widget cursor, which the test expects to be a cross.
    EXPECT_EQ(copy.cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(copy.Picture().toImage(), source.Picture().toImage());
    EXPECT_TRUE(copy.RightToLeft());
    EXPECT_EQ(copy.ToolTipText(), "Convert the files");
    EXPECT_FALSE(copy.TransparentColor().isValid());
    EXPECT_EQ(copy.WhatsThisHelpID(), 7);

    // An empty bag puts every property back to its default.
    copy.ReadProperties({});
    EXPECT_TRUE(copy.WriteProperties().isEmpty());
    EXPECT_EQ(copy.Caption(), "ButtonEx1");
    EXPECT_TRUE(copy.isEnabled());

    // Values set explicitly but equal to the defaults are still left out. WriteProperties
    // therefore compares each value with its default instead of tracking which setters ran.
    ButtonEx same;
    same.setCaption("ButtonEx1");
    same.setTransparentColor(QColor(0, 0, 255));
    EXPECT_TRUE(same.WriteProperties().isEmpty());
}

TEST(ButtonExProperties, RefusedValuesChangeNothing) {
    ButtonEx button;
    // Appearance 2 and MousePointer 16 are out of range. They throw InvalidPropertyValue and leave
    // the previous values in place.
    EXPECT_THROW(button.setAppearance(2), InvalidPropertyValue);
    EXPECT_THROW(button.setMousePointer(16), InvalidPropertyValue);
    EXPECT_EQ(button.Appearance(), 1);
    EXPECT_EQ(button.MousePointer(), 0);
}

TEST(ButtonExAccessKey, FirstSingleAmpersandMarksTheKey) {
    // Traces: "&&" is a literal ampersand, so in "a&&&b" the third & marks b. A trailing & marks
    // nothing. In "&Save && &Go" the first single & wins, so the key is S.
    const std::vector<std::pair<QString, QChar>> cases = {
        {"&Play", 'P'},        {"P&lay", 'l'},  {"&&Play", QChar()}, {"Rock && Roll", QChar()},
        {"&&P&lay", 'l'},      {"a&&&b", 'b'},  {"Play&", QChar()},  {"&Save && &Go", 'S'},
        {"no key at all", QChar()},
    };
    for (const auto& [caption, key] : cases) {
        ButtonEx button;
        button.setCaption(caption);
        EXPECT_EQ(button.AccessKey(), key) << caption.toStdString();
    }
}

// --- drawing -----------------------------------------------------------------

TEST_F(ButtonExTest, NormalThreeDimensionalButtonHasARaisedEdgeAndNoFocusMarks) {
    // A raised edge has midlight outer and light inner pixels at the top left, and shadow outer
    // and dark inner pixels at the bottom right. The interior shows the back colour, and the
    // caption is in the fore colour, not the highlight colour.
    const QImage shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), kMidlight);
    EXPECT_EQ(PixelAt(shot, 1, 1), kLight);
    EXPECT_EQ(PixelAt(shot, w - 1, h - 1), kShadow);
    EXPECT_EQ(PixelAt(shot, w - 2, h - 2), kDark);
    EXPECT_EQ(PixelAt(shot, 2, 2), kBack);
    EXPECT_EQ(CountOf(shot, Qt::black), 0);
    EXPECT_GT(CountOf(shot, kFore), 0);
    EXPECT_EQ(CountOf(shot, kHighlight), 0);
}

// With focus, a black one-pixel frame surrounds everything, pushing the raised edge one pixel
// inward. A dotted rectangle runs from (4, 4) to (w-5, h-5), with black on every other pixel
// starting at the corner.
TEST_F(ButtonExTest, FocusAddsABlackFrameAndADottedRectangleFourPixelsIn) {
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->FocusFrame(); }, 1000));
    const QImage shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), Qt::black);
    EXPECT_EQ(PixelAt(shot, w - 1, h - 1), Qt::black);
    EXPECT_EQ(PixelAt(shot, 1, 1), kMidlight);  // the raised edge inside the frame
    EXPECT_EQ(PixelAt(shot, 2, 2), kLight);
    EXPECT_EQ(PixelAt(shot, w - 2, h - 2), kShadow);
    // Dots alternate along the rectangle, starting at its corner (4, 4).
    EXPECT_EQ(PixelAt(shot, 4, 4), Qt::black);
    EXPECT_EQ(PixelAt(shot, 5, 4), kBack);
    EXPECT_EQ(PixelAt(shot, 6, 4), Qt::black);
    EXPECT_EQ(PixelAt(shot, 4, 6), Qt::black);
    for (int x = 5; x < w - 5; ++x)
        EXPECT_NE(PixelAt(shot, x, 3), Qt::black) << "row 3 is outside the focus rectangle, x " << x;
    for (int y = 5; y < h - 5; ++y) {
        EXPECT_EQ(PixelAt(shot, 3, y), kBack) << "column 3, y " << y;
        EXPECT_EQ(PixelAt(shot, w - 4, y), kBack) << "column w-4, y " << y;
    }
    EXPECT_GT(CountOf(shot.copy(w - 5, 5, 1, h - 10), Qt::black), 0);  // the right side at w-5
    EXPECT_GT(CountOf(shot.copy(5, h - 5, w - 10, 1), Qt::black), 0);  // the bottom side at h-5

    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->FocusFrame(); }, 1000));
    EXPECT_EQ(CountOf(Shot(), Qt::black), 0);
}

TEST_F(ButtonExTest, DisplayAsDefaultShowsTheFocusFrame) {
    // setDisplayAsDefault turns the focus frame on at once, without the button having focus, and
    // turns it off again when set back to false.
    button->setDisplayAsDefault(true);
    EXPECT_TRUE(button->FocusFrame());
    EXPECT_EQ(PixelAt(Shot(), 0, 0), Qt::black);
    button->setDisplayAsDefault(false);
    EXPECT_FALSE(button->FocusFrame());
    EXPECT_EQ(PixelAt(Shot(), 0, 0), kMidlight);
}

// A flat button at rest draws no edge at all, and even with focus it shows neither the frame nor
// the dotted rectangle. While hot it gets the full focused look, and its caption switches to the
// highlight colour.
TEST_F(ButtonExTest, FlatButtonShowsItsBorderOnlyWhileTheMouseIsOverIt) {
    button->setAppearance(ButtonEx::Flat);
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->FocusFrame(); }, 1000));
    QImage shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), kBack);
    EXPECT_EQ(PixelAt(shot, w - 1, h - 1), kBack);
    EXPECT_EQ(CountOf(shot, Qt::black), 0) << "no frame and no focus rectangle at rest";
    EXPECT_GT(CountOf(shot, kFore), 0);

    Hover();
    ASSERT_EQ(button->DrawState(), ButtonEx::Hot);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), Qt::black);
    EXPECT_EQ(PixelAt(shot, 1, 1), kMidlight);
    EXPECT_EQ(PixelAt(shot, 2, 2), kLight);
    EXPECT_EQ(PixelAt(shot, 4, 4), Qt::black);
    EXPECT_GT(CountOf(shot, kHighlight), 0);
    EXPECT_EQ(CountOf(shot, kFore), 0);

    // After focus leaves while the cursor is still over the button, the raised edge returns to the
    // outermost pixels.
    button->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->FocusFrame(); }, 1000));
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), kMidlight) << "the raised edge without the frame";
    EXPECT_EQ(PixelAt(shot, w - 1, h - 1), kShadow);
}

// Timer1 starts on the first move over the button, but the hot look waits for the second move. The
// timer keeps running while the cursor stays. Once the cursor leaves, the timer stops and the
// button draws Normal again.
TEST_F(ButtonExTest, TheWatchStartsOnTheFirstMoveAndStopsWhenTheCursorLeaves) {
    EXPECT_FALSE(button->Timer1->isActive());
    CursorTo(QPoint(40, 12));
    EXPECT_TRUE(button->Timer1->isActive());
    EXPECT_EQ(button->DrawState(), ButtonEx::Normal) << "the first move draws nothing";
    CursorTo(QPoint(41, 12));
    EXPECT_EQ(button->DrawState(), ButtonEx::Hot);
    QTest::qWait(20);
    EXPECT_TRUE(button->Timer1->isActive()) << "keeps watching while the cursor stays";

    CursorTo(QPoint(-10, 12));  // beside the button, over the window
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->Timer1->isActive(); }, 1000));
    EXPECT_EQ(button->DrawState(), ButtonEx::Normal);
}

// After hovering, the test jumps the cursor outside every window, so no mouse move reaches the
// button. The filter counts moves to show that only the timer's tick can restore the normal look.
TEST_F(ButtonExTest, LeavingWithoutAMoveOutsideRestoresTheNormalLookWithinATick) {
    button->setAppearance(ButtonEx::Flat);
    Hover();
    // The flat button has no focus here, so the hot look is the raised edge without the black
    // frame.
    ASSERT_EQ(PixelAt(Shot(), 0, 0), kMidlight);

    int movesAfterLeaving = 0;
    struct MoveCounter : QObject {
        int* count;
        explicit MoveCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *count += e->type() == QEvent::MouseMove;
            // Returning false lets every event through, so the filter only observes.
            return false;
        }
    } counter(&movesAfterLeaving);
    button->installEventFilter(&counter);
    // Far outside every window: no mouse move reaches the button.
    QCursor::setPos(kFarAway);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->DrawState() == ButtonEx::Normal; }, 1000));
    EXPECT_EQ(movesAfterLeaving, 0);
    EXPECT_FALSE(button->Timer1->isActive());
    const QImage shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), kBack);
    EXPECT_GT(CountOf(shot, kFore), 0);
    EXPECT_EQ(CountOf(shot, kHighlight), 0);
}

// Hiding the button stops Timer1 and resets the draw state to Normal.
TEST_F(ButtonExTest, HiddenButtonStopsWatching) {
    Hover();
    ASSERT_TRUE(button->Timer1->isActive());
    button->hide();
    EXPECT_FALSE(button->Timer1->isActive());
    EXPECT_EQ(button->DrawState(), ButtonEx::Normal);
}

// Pressing gives the button focus. Inside the frame the edge becomes a flat dark line, and the
// caption is drawn in the highlight colour, shifted right and down by one pixel.
TEST_F(ButtonExTest, PressedButtonIsSunkenWithCaptionOnePixelFurther) {
    const QRect normalText = BoxOf(Shot(), kFore);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 12));
    ASSERT_EQ(button->DrawState(), ButtonEx::Pressed);
    QImage shot = Shot();
    // The press gave the focus: the black frame, then a flat sunken line.
    EXPECT_EQ(PixelAt(shot, 0, 0), Qt::black);
    EXPECT_EQ(PixelAt(shot, 1, 1), kDark);
    EXPECT_EQ(PixelAt(shot, w - 2, h - 2), kDark);
    EXPECT_EQ(BoxOf(shot, kHighlight), normalText.translated(1, 1));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(button->DrawState(), ButtonEx::Normal);

    // Without the focus the pressed state is a sunken edge.
    button->setFocusPolicy(Qt::NoFocus);
    button->clearFocus();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 12));
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 0, 0), kDark);
    EXPECT_EQ(PixelAt(shot, w - 1, h - 1), kLight);
    EXPECT_EQ(PixelAt(shot, 1, 1), kShadow);
    EXPECT_EQ(PixelAt(shot, w - 2, h - 2), kMidlight);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 12));
}

// A move with the left button held keeps, or redraws, the Pressed state. After the release the
// state is Normal even though the cursor is still over the button, and the next plain move makes
// it Hot.
TEST_F(ButtonExTest, MovingWithTheLeftButtonHeldShowsPressedAndWithoutItHot) {
    Hover();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(41, 12));
    ASSERT_EQ(button->DrawState(), ButtonEx::Pressed);
    QMouseEvent heldMove(QEvent::MouseMove, QPointF(42, 12), button->mapToGlobal(QPointF(42, 12)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The button is forced to Hot first, so the check shows that the held move itself brings back
    // Pressed.
    button->DrawButton(ButtonEx::Hot);
    QApplication::sendEvent(button, &heldMove);
    EXPECT_EQ(button->DrawState(), ButtonEx::Pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(42, 12));
    EXPECT_EQ(button->DrawState(), ButtonEx::Normal);
    CursorTo(QPoint(43, 12));
    EXPECT_EQ(button->DrawState(), ButtonEx::Hot);
}

// The marked caption keeps its position, and an underline appears below it, spanning only the
// first letter. A doubled ampersand draws one visible & and leaves no access key.
TEST_F(ButtonExTest, TheAccessKeyIsUnderlinedAndDoubledAmpersandsShowOne) {
    const QRect plain = BoxOf(Shot(), kFore);
    button->setCaption("&HH");
    const QImage marked = Shot();
    const QRect underlined = BoxOf(marked, kFore);
    EXPECT_NEAR(underlined.left(), plain.left(), 1) << "the caption stays in place";
    EXPECT_EQ(underlined.top(), plain.top());
    ASSERT_GT(underlined.bottom(), plain.bottom()) << "a line under the caption";
    const QRect line = BoxOf(marked.copy(0, plain.bottom() + 1, w, h - plain.bottom() - 1), kFore);
    EXPECT_LE(line.right(), plain.center().x()) << "under the first letter only";

    button->setCaption("&&HH");
    EXPECT_GT(BoxOf(Shot(), kFore).width(), plain.width()) << "an & before the letters";
    EXPECT_TRUE(button->AccessKey().isNull());
}

TEST_F(ButtonExTest, CaptionIsCentredRightOfThePicture) {
    const QRect alone = BoxOf(Shot(), kFore);
    button->setPicture(FramedSquare(20, Qt::blue, Qt::red));
    const QRect besidePicture = BoxOf(Shot(), kFore);
    // A 20 pixel wide picture moves the centred caption right by half its width, here 10 pixels.
    EXPECT_EQ(besidePicture, alone.translated(10, 0)) << "half the picture's width further right";
}

// Qt::blue matches the default TransparentColor of (0, 0, 255), so the blue border is skipped.
// Only the 6 by 6 red inside is drawn, from (7, 9).
TEST_F(ButtonExTest, PictureSitsSixPixelsInWithItsTransparentColourUnpainted) {
    // 8 by 8 on a 24-pixel button: centred at y = 12 - 4 = 8.
    button->setPicture(FramedSquare(8, Qt::blue, Qt::red));
    QImage shot = Shot();
    EXPECT_EQ(button->PictureRect(), QRect(6, 8, 8, 8));
    EXPECT_EQ(PixelAt(shot, 6, 8), kBack) << "the blue border is transparent";
    EXPECT_EQ(PixelAt(shot, 7, 9), QColor(Qt::red));
    EXPECT_EQ(PixelAt(shot, 12, 14), QColor(Qt::red));
    EXPECT_EQ(PixelAt(shot, 13, 15), kBack);
    EXPECT_EQ(BoxOf(shot, QColor(Qt::red)), QRect(7, 9, 6, 6));

    // A tall picture never rises above 6 pixels from the top.
    button->setPicture(FramedSquare(16, Qt::blue, Qt::red));
    // A 16 pixel picture would centre at y = 12 - 8 = 4. It is held at 6 instead, so its red
    // inside spans (7, 7) to (20, 20).
    EXPECT_EQ(BoxOf(Shot(), QColor(Qt::red)), QRect(7, 7, 14, 14));

    // One pixel further right and down while pressed.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(BoxOf(Shot(), QColor(Qt::red)), QRect(8, 8, 14, 14));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 12));

    // -1: the colour of the pixel at (1, 1) is the transparent one.
    button->setPicture(FramedSquare(16, Qt::red, Qt::yellow));
    button->setTransparentColor(QColor());
    shot = Shot();
    EXPECT_EQ(CountOf(shot, QColor(Qt::yellow)), 0);
    // Yellow is at (1, 1), so it becomes transparent. Only the red border ring remains, 16 * 4 - 4
    // = 60 pixels.
    EXPECT_EQ(CountOf(shot, QColor(Qt::red)), 16 * 4 - 4);
}

// With HighlightPicture on and the button hot, every pixel not matching the transparent colour is
// drawn in the highlight colour. The transparent border stays the back colour.
TEST_F(ButtonExTest, HighlightPictureDrawsASilhouetteWhileHot) {
    button->setPicture(FramedSquare(16, Qt::blue, Qt::yellow));
    button->setHighlightPicture(true);
    EXPECT_EQ(BoxOf(Shot(), QColor(Qt::yellow)), QRect(7, 7, 14, 14)) << "the plain picture at rest";
    Hover();
    const QImage shot = Shot();
    EXPECT_EQ(CountOf(shot, QColor(Qt::yellow)), 0);
    EXPECT_EQ(PixelAt(shot, 6, 6), kBack) << "pixels like the top-left one stay unpainted";
    EXPECT_EQ(PixelAt(shot, 7, 7), kHighlight);
    EXPECT_EQ(PixelAt(shot, 20, 20), kHighlight);
}

// When disabled, the caption is drawn in the palette's dark colour rather than the fore colour.
// With HighlightPicture, the picture becomes a silhouette in the Disabled WindowText grey.
TEST_F(ButtonExTest, DisabledButtonIsGreyedWithAGreySilhouette) {
    button->setPicture(FramedSquare(16, Qt::blue, Qt::yellow));
    button->setEnabled(false);
    QImage shot = Shot();
    EXPECT_EQ(CountOf(shot, kFore), 0);
    EXPECT_GT(CountOf(shot, kDark), 0) << "the grey caption";
    EXPECT_GT(CountOf(shot, QColor(Qt::yellow)), 0) << "without HighlightPicture the picture stays";

    button->setHighlightPicture(true);
    // update() is called so the grab shows the new setting.
    button->update();
    shot = Shot();
    EXPECT_EQ(CountOf(shot, QColor(Qt::yellow)), 0);
    EXPECT_EQ(PixelAt(shot, 7, 7), kGreyText);
    EXPECT_EQ(PixelAt(shot, 6, 6), kBack);
}

// --- events ------------------------------------------------------------------

TEST_F(ButtonExTest, ClickOnThePictureRaisesTheSameEventsAsElsewhere) {
    button->setPicture(FramedSquare(16, Qt::blue, Qt::red));
    QSignalSpy clicks(button, &ButtonEx::Click);
    QSignalSpy downs(button, &ButtonEx::MouseDown);
    QSignalSpy ups(button, &ButtonEx::MouseUp);
    // Positions are reported in twips, 1440 per logical inch. At 96 dpi, for example, x = 10 is
    // reported as 150.
    const double twips = 1440.0 / button->logicalDpiX();
    for (const QPoint at : {QPoint(10, 10), QPoint(60, 12)}) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier, at);
        ASSERT_EQ(downs.count(), ups.count());
        const QList<QVariant> down = downs.last();
        // The tests expect the left button to be reported as 1 and Shift as 1. This holds both on
        // the picture and elsewhere on the button.
        EXPECT_EQ(down.at(0).toInt(), 1);
        EXPECT_EQ(down.at(1).toInt(), 1);
        EXPECT_DOUBLE_EQ(down.at(2).toDouble(), at.x() * twips);
        EXPECT_DOUBLE_EQ(down.at(3).toDouble(), at.y() * twips);
    }
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(downs.count(), 2);

    // A release away from the button is no click; the right button clicks nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(downs.last().at(0).toInt(), 2);
}

// The picture's own tip over the picture, the window's tip for the control
// elsewhere.
TEST_F(ButtonExTest, ThePictureHasItsTipAndTheRestTheControlsTip) {
    button->setPicture(FramedSquare(16, Qt::blue, Qt::red));
    button->setToolTipText(QStringLiteral("Picture tip"));
    const auto tipAt = [this](QPoint at) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(QPoint(10, 10)), "Picture tip");
    EXPECT_EQ(tipAt(QPoint(60, 12)), "");
    button->setToolTip(QStringLiteral("Button tip"));
    EXPECT_EQ(tipAt(QPoint(60, 12)), "Button tip");
    EXPECT_EQ(tipAt(QPoint(10, 10)), "Picture tip");
    QToolTip::hideText();
}

// Alt with the marked letter emits Click once, while Alt with another letter does nothing.
TEST_F(ButtonExTest, AltWithTheAccessKeyClicks) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicks(button, &ButtonEx::Click);
    button->setCaption("&Play");
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);

    // Only doubled ampersands: no access key, and the old one is gone.
    button->setCaption("Rock && Roll");
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);

    button->setCaption("&Play");
    // Even with the key restored, a disabled button emits no Click.
    button->setEnabled(false);
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1) << "a disabled button does not click";
}

TEST_F(ButtonExTest, KeysArePassedOnWithTheirShiftState) {
    button->setFocus();
    QSignalSpy downs(button, &ButtonEx::KeyDown);
    QSignalSpy presses(button, &ButtonEx::KeyPress);
    QSignalSpy ups(button, &ButtonEx::KeyUp);
    // keyClick with modifiers presses Shift and Ctrl as keys of their own before A. This gives
    // three KeyDowns, and the last one carries the key A with the shift state 3.
    QTest::keyClick(button, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    // Shift and Ctrl go down first, each a key of its own.
    ASSERT_EQ(downs.count(), 3);
    EXPECT_EQ(downs.last().at(0).toInt(), int(Qt::Key_A));
    EXPECT_EQ(downs.last().at(1).toInt(), 3);
    ASSERT_GE(ups.count(), 1);
    EXPECT_EQ(ups.at(0).at(0).toInt(), int(Qt::Key_A));
    EXPECT_EQ(ups.at(0).at(1).toInt(), 3);
    QTest::keyClick(button, Qt::Key_B);
    ASSERT_GE(presses.count(), 1);
    // KeyPress carries the typed character, so an unshifted B reports the code of a lower-case b.
    EXPECT_EQ(presses.last().at(0).toInt(), int('b'));
}

// Resizing emits Resize once and resets a Hot button to Normal. The redraw fills the new size,
// with the shadow edge at (119, 29).
TEST_F(ButtonExTest, ResizingRedrawsNormalAndReportsIt) {
    QSignalSpy resized(button, &ButtonEx::Resize);
    button->DrawButton(ButtonEx::Hot);
    button->resize(120, 30);
    EXPECT_EQ(resized.count(), 1);
    EXPECT_EQ(button->DrawState(), ButtonEx::Normal);
    EXPECT_EQ(PixelAt(Shot(), 119, 29), kShadow);
}

}  // namespace
