/*
 * Drives the progress bar widget through its setters, its painting, mouse input and property bag.
 * Some setters must throw InvalidPropertyValue number 380 and leave everything unchanged: those
 * that would break Min < Max, put Value outside the range or pick an unknown pointer. Accepted
 * setters raise Change, MaxReached and MinReached in order and report the property name through
 * PropertyChanged. Painting is checked by grabbing the widget and sampling pixels, and mouse input
 * by sending hand-built events. The bag is checked by a QDataStream round trip and by loading
 * damaged or empty bags.
 */
#include "gui/controls/cpvProgressBar.h"

#include "support/QtPrinters.h"
#include "gui/controls/InvalidPropertyValue.h"

#include <QApplication>
#include <QDataStream>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Operation = std::function<void(cpvProgressBar&)>;

// Records the bar's four events in the order they are raised.
struct EventLog {
    // The connections have no context object, so they live as long as the bar; the log must
    // outlive every event the bar can raise.
    explicit EventLog(cpvProgressBar& bar) {
        QObject::connect(&bar, &cpvProgressBar::Click, [this] { events << "Click"; });
        QObject::connect(&bar, &cpvProgressBar::Change, [this] { events << "Change"; });
        QObject::connect(&bar, &cpvProgressBar::MaxReached, [this] { events << "MaxReached"; });
        QObject::connect(&bar, &cpvProgressBar::MinReached, [this] { events << "MinReached"; });
    }
    QStringList events;
};

// A solid picture, so a sampled pixel shows plainly which picture covers it.
QPixmap Filled(QSize size, QColor color) {
    QPixmap picture(size);
    picture.fill(color);
    return picture;
}

void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // The held buttons follow the event kind: none after a release, the left button during a move,
    // and the button itself on a press or double click.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? Qt::LeftButton
                                                                     : Qt::MouseButtons(button);
    // The global position is mapped from the widget so both positions in the event agree.
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void ClickAt(QWidget& widget, Qt::MouseButton button, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonPress, button, at);
    SendMouse(widget, QEvent::MouseButtonRelease, button, at);
}

TEST(ProgressBar, StartsWithTheDefaults) {
    cpvProgressBar bar;
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.CaptionFormat(), 0);
    EXPECT_EQ(bar.CaptionCustom(), QString());
    EXPECT_EQ(bar.Orientation(), 0);
    EXPECT_TRUE(bar.BarPicture().isNull());
    EXPECT_TRUE(bar.BarPictureBack().isNull());
    EXPECT_TRUE(bar.isEnabled());
    // The default caption colour is the application palette's button text.
    EXPECT_EQ(bar.FontColor(), QApplication::palette().color(QPalette::ButtonText));
    EXPECT_EQ(bar.MousePointer(), 0);
    EXPECT_TRUE(bar.MouseIcon().isNull());
    // A bar at its defaults writes nothing, so a stored bag lists only changed properties.
    EXPECT_TRUE(bar.WriteProperties().isEmpty()) << "defaults need not be stored";
}

// --- error 380 ---------------------------------------------------------------

struct RefusedCase {
    const char* name;
    Operation operation;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, RaisesError380AndChangesNothing) {
    cpvProgressBar bar;
    bar.setMax(60);
    bar.setMin(20);
    // Value is set last because setting Min moves Value onto the new Min.
    bar.setValue(40);
    bar.setMousePointer(2);
    // The log and spy attach after the setup, so they see only the refused operation.
    EventLog log(bar);
    QSignalSpy changed(&bar, &cpvProgressBar::PropertyChanged);

    try {
        GetParam().operation(bar);
        // Reached only if the operation returned without throwing.
        ADD_FAILURE() << "no error raised";
    } catch (const InvalidPropertyValue& error) {
        EXPECT_EQ(error.number(), 380);
        EXPECT_STREQ(error.what(), "Invalid property value");
    }
    EXPECT_EQ(bar.Value(), 40);
    EXPECT_EQ(bar.Min(), 20);
    EXPECT_EQ(bar.Max(), 60);
    EXPECT_EQ(bar.MousePointer(), 2);
    EXPECT_EQ(log.events, QStringList());
    EXPECT_EQ(changed.count(), 0);
}

// Each value lies just past a limit. 19 and 61 sit one outside 20..60, and a Min or Max equal to
// the other would leave an empty range. -1, 16 and 98 fall beside the known pointers 0..15 and 99.
// The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Setters, RefusedTest,
    testing::Values(RefusedCase{"ValueBelowMin", [](cpvProgressBar& b) { b.setValue(19); }},
                    RefusedCase{"ValueAboveMax", [](cpvProgressBar& b) { b.setValue(61); }},
                    RefusedCase{"MinEqualToMax", [](cpvProgressBar& b) { b.setMin(60); }},
                    RefusedCase{"MinAboveMax", [](cpvProgressBar& b) { b.setMin(61); }},
                    RefusedCase{"MaxEqualToMin", [](cpvProgressBar& b) { b.setMax(20); }},
                    RefusedCase{"MaxBelowMin", [](cpvProgressBar& b) { b.setMax(-5); }},
                    RefusedCase{"PointerNegative", [](cpvProgressBar& b) { b.setMousePointer(-1); }},
                    RefusedCase{"PointerSixteen", [](cpvProgressBar& b) { b.setMousePointer(16); }},
                    RefusedCase{"PointerNinetyEight",
                                [](cpvProgressBar& b) { b.setMousePointer(98); }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// --- events ------------------------------------------------------------------

struct EventCase {
    const char* name;
    Operation operation;  // on a bar 0..100 at Value 50
    QStringList events;
    int value, min, max;
};
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class EventTest : public testing::TestWithParam<EventCase> {};

TEST_P(EventTest, RaisesItsEventsInOrder) {
    const EventCase& c = GetParam();
    cpvProgressBar bar;
    // The bar moves to 50 before the log attaches, so that Change is not recorded.
    bar.setValue(50);
    EventLog log(bar);
    QSignalSpy changes(&bar, &cpvProgressBar::Change);

    c.operation(bar);

    EXPECT_EQ(log.events, c.events);
    // The spy and the log must agree on how many Change events were raised.
    EXPECT_EQ(changes.count(), c.events.count(QStringLiteral("Change")));
    EXPECT_EQ(bar.Value(), c.value);
    EXPECT_EQ(bar.Min(), c.min);
    EXPECT_EQ(bar.Max(), c.max);
}

// Change always comes before MaxReached or MinReached. Setting the value the bar already holds
// raises nothing, and setting Max alone raises no event.
INSTANTIATE_TEST_SUITE_P(
    Setters, EventTest,
    testing::Values(
        EventCase{"SameValue", [](cpvProgressBar& b) { b.setValue(50); }, {}, 50, 0, 100},
        EventCase{"NewValue", [](cpvProgressBar& b) { b.setValue(51); }, {"Change"}, 51, 0, 100},
        EventCase{"ToMax", [](cpvProgressBar& b) { b.setValue(100); }, {"Change", "MaxReached"},
                  100, 0, 100},
        EventCase{"ToMin", [](cpvProgressBar& b) { b.setValue(0); }, {"Change", "MinReached"}, 0,
                  0, 100},
        EventCase{"AwayAndBack",
                  [](cpvProgressBar& b) {
                      b.setValue(60);
                      b.setValue(50);
                  },
                  {"Change", "Change"}, 50, 0, 100},
        // Setting Min moves the value to it through the Value setter.
        EventCase{"MinMovesValue", [](cpvProgressBar& b) { b.setMin(20); },
                  {"Change", "MinReached"}, 20, 20, 100},
        EventCase{"MinOnValue", [](cpvProgressBar& b) { b.setMin(50); }, {}, 50, 50, 100},
        // Max leaves the value alone, even above the new maximum.
        EventCase{"MaxBelowValue", [](cpvProgressBar& b) { b.setMax(40); }, {}, 50, 0, 40},
        EventCase{"MaxThenValueToIt",
                  [](cpvProgressBar& b) {
                      b.setMax(80);
                      b.setValue(80);
                  },
                  {"Change", "MaxReached"}, 80, 0, 80}),
    [](const testing::TestParamInfo<EventCase>& info) { return info.param.name; });

struct ReportedCase {
    const char* name;
    Operation operation;
    QString property;
};
void PrintTo(const ReportedCase& c, std::ostream* out) { *out << c.name; }

class ReportedTest : public testing::TestWithParam<ReportedCase> {};

TEST_P(ReportedTest, SetterReportsItsProperty) {
    cpvProgressBar bar;
    QSignalSpy changed(&bar, &cpvProgressBar::PropertyChanged);
    GetParam().operation(bar);
    // Setting Min also moves Value, so a setter may report more than one property; the property
    // named last must be its own.
    ASSERT_GE(changed.count(), 1);
    // The first signal argument is the property name.
    EXPECT_EQ(changed.last().at(0).toString(), GetParam().property);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, ReportedTest,
    testing::Values(
        ReportedCase{"Value", [](cpvProgressBar& b) { b.setValue(5); }, "Value"},
        ReportedCase{"Min", [](cpvProgressBar& b) { b.setMin(5); }, "Min"},
        ReportedCase{"Max", [](cpvProgressBar& b) { b.setMax(5); }, "Max"},
        ReportedCase{"CaptionFormat", [](cpvProgressBar& b) { b.setCaptionFormat(2); },
                     "CaptionFormat"},
        ReportedCase{"CaptionCustom", [](cpvProgressBar& b) { b.setCaptionCustom("x"); },
                     "CaptionCustom"},
        ReportedCase{"FontColor", [](cpvProgressBar& b) { b.setFontColor(Qt::white); },
                     "FontColor"},
        ReportedCase{"Font", [](cpvProgressBar& b) { b.setFont(QFont("DejaVu Sans", 20)); },
                     "Font"},
        ReportedCase{"Enabled", [](cpvProgressBar& b) { b.setEnabled(false); }, "Enabled"},
        ReportedCase{"Orientation", [](cpvProgressBar& b) { b.setOrientation(1); },
                     "Orientation"},
        ReportedCase{"BarPicture",
                     [](cpvProgressBar& b) { b.setBarPicture(Filled({4, 4}, Qt::red)); },
                     "BarPicture"},
        ReportedCase{"BarPictureBack",
                     [](cpvProgressBar& b) { b.setBarPictureBack(Filled({4, 4}, Qt::red)); },
                     "BarPictureBack"},
        ReportedCase{"MousePointer", [](cpvProgressBar& b) { b.setMousePointer(3); },
                     "MousePointer"},
        ReportedCase{"MouseIcon",
                     [](cpvProgressBar& b) { b.setMouseIcon(Filled({16, 16}, Qt::blue)); },
                     "MouseIcon"}),
    [](const testing::TestParamInfo<ReportedCase>& info) { return info.param.name; });

// --- drawing -----------------------------------------------------------------

// A blue caption reads on the yellow bar and on the empty, light part, so
// the control draws it in its own colour on both.
const QColor BarColour(255, 255, 0);
// Green, so the background differs from both the yellow bar and the blue caption.
const QColor BackColour(0, 160, 0);
const QColor CaptionColour(0, 0, 255);

// Only strongly blue pixels count, so glyph edges blended with the yellow bar, which carry much
// red and green, stay out.
bool IsCaptionPixel(QColor pixel) {
    return pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60;
}

QRect CaptionBounds(const QImage& image) {
    // Starts as a null rect; uniting it with each matching 1x1 pixel grows it to the caption's
    // bounds, and it stays empty when nothing matches.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsCaptionPixel(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(ProgressBarDrawing, HalfFilledWithTheCaptionCentred) {
    cpvProgressBar bar;
    bar.resize(200, 40);
    bar.setBarPicture(Filled({200, 40}, BarColour));
    bar.setCaptionFormat(2);
    bar.setFontColor(CaptionColour);
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    font.setBold(true);
    bar.setFont(font);
    bar.setValue(50);

    const QImage image = bar.grab().toImage();

    ASSERT_EQ(image.size(), QSize(200, 40));
    // 50 of 0..100 on 200 pixels fills x 0..99, so the samples at 98 and 102 sit either side of
    // the filled end.
    for (const QPoint filled : {QPoint(2, 2), QPoint(60, 37), QPoint(98, 2)})
        EXPECT_EQ(image.pixelColor(filled), BarColour) << filled.x() << "," << filled.y();
    // With no background picture set, the unfilled part shows the palette's window colour.
    for (const QPoint empty : {QPoint(102, 2), QPoint(140, 37), QPoint(197, 20)})
        EXPECT_EQ(image.pixelColor(empty), bar.palette().window().color())
            << empty.x() << "," << empty.y();

    const QRect caption = CaptionBounds(image);
    ASSERT_FALSE(caption.isEmpty()) << "no caption drawn";
    // Font rendering shifts glyphs a little, so the centre is checked within a few pixels of the
    // bar's middle at (100, 20).
    EXPECT_NEAR(caption.center().x(), 100, 3);
    EXPECT_NEAR(caption.center().y(), 20, 4);
    EXPECT_GT(caption.width(), 20) << "\"50%\" is three characters wide";
}

TEST(ProgressBarDrawing, NoCaptionWithFormatZero) {
    cpvProgressBar bar;
    bar.resize(200, 40);
    bar.setFontColor(CaptionColour);
    // Format 0 is the default, so even a set font colour draws no caption.
    bar.setValue(50);
    EXPECT_TRUE(CaptionBounds(bar.grab().toImage()).isEmpty());
}

TEST(ProgressBarDrawing, VerticalFillsFromTheBottom) {
    cpvProgressBar bar;
    bar.resize(30, 100);
    bar.setBarPicture(Filled({30, 100}, BarColour));
    bar.setOrientation(1);
    // 25 of 100 rows fills y 75..99 from the bottom, so y 76 is inside and y 73 above the fill.
    bar.setValue(25);

    const QImage image = bar.grab().toImage();

    EXPECT_EQ(image.pixelColor(15, 99), BarColour);
    EXPECT_EQ(image.pixelColor(15, 76), BarColour);
    EXPECT_NE(image.pixelColor(15, 73), BarColour);
    EXPECT_NE(image.pixelColor(15, 2), BarColour);
}

TEST(ProgressBarDrawing, ValueAboveALoweredMaxFillsTheWholeBar) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    bar.setBarPicture(Filled({200, 20}, BarColour));
    bar.setValue(80);
    // Lowering Max leaves Value at 80, above the new 40, and the fill is clamped to the whole 200
    // pixels.
    bar.setMax(40);
    EXPECT_EQ(bar.grab().toImage().pixelColor(198, 10), BarColour);
}

TEST(ProgressBarDrawing, BackgroundPictureGivesTheSizeAndShowsBesideTheBar) {
    cpvProgressBar bar;
    bar.resize(300, 300);
    bar.setBarPicture(Filled({120, 30}, BarColour));
    bar.setBarPictureBack(Filled({120, 30}, BackColour));
    // The background picture fixes the control at its own 120x30 size, overriding the earlier
    // resize.
    EXPECT_EQ(bar.size(), QSize(120, 30));
    bar.resize(300, 300);
    EXPECT_EQ(bar.size(), QSize(120, 30)) << "the host cannot resize it";

    QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 15), BackColour) << "Value 0 draws no bar";
    // 50 of 100 fills 60 of the 120 pixels, so x 1 shows the bar and x 118 the background.
    bar.setValue(50);
    image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 15), BarColour);
    EXPECT_EQ(image.pixelColor(118, 15), BackColour);

    // Taking the background picture away keeps the one the control wears.
    bar.setBarPictureBack(QPixmap());
    EXPECT_EQ(bar.size(), QSize(120, 30));
    EXPECT_EQ(bar.grab().toImage().pixelColor(118, 15), BackColour);
}

// --- mouse -------------------------------------------------------------------

TEST(ProgressBarMouse, LeftButtonDragsTheValue) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    EventLog log(bar);

    // On 200 pixels over 0..100 each pixel is half a unit: x 150 gives 75 and x 50 gives 25, and
    // points outside clamp to 100 and 0.
    SendMouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, {150, 10});
    EXPECT_EQ(bar.Value(), 75);
    SendMouse(bar, QEvent::MouseMove, Qt::NoButton, {50, 10});
    EXPECT_EQ(bar.Value(), 25);
    SendMouse(bar, QEvent::MouseMove, Qt::NoButton, {500, 10});
    EXPECT_EQ(bar.Value(), 100) << "a point past the end counts as the end";
    SendMouse(bar, QEvent::MouseMove, Qt::NoButton, {-30, 10});
    EXPECT_EQ(bar.Value(), 0);
    SendMouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, {-30, 10});
    // SendMouse marks the left button as held on this move, so the drag must end on the earlier
    // release, not on the event's buttons.
    SendMouse(bar, QEvent::MouseMove, Qt::NoButton, {150, 10});
    EXPECT_EQ(bar.Value(), 0) << "no dragging after the button is up";
    // Each drag step raises Change, and reaching an end adds MaxReached or MinReached right after
    // it.
    EXPECT_EQ(log.events, QStringList({"Change", "Change", "Change", "MaxReached", "Change",
                                       "MinReached"}))
        << "a release outside the control is no click";
}

TEST(ProgressBarMouse, LeftButtonOnAVerticalBar) {
    cpvProgressBar bar;
    bar.resize(20, 200);
    bar.setOrientation(1);
    // The top end is Max, so y 50 of 200 gives 75.
    ClickAt(bar, Qt::LeftButton, {10, 50});
    EXPECT_EQ(bar.Value(), 75);
}

struct RightClickCase {
    const char* name;
    int x;  // on a 200 pixel wide bar 0..100 at Value 50
    int value;
};
void PrintTo(const RightClickCase& c, std::ostream* out) { *out << c.name; }

class RightClickTest : public testing::TestWithParam<RightClickCase> {};

TEST_P(RightClickTest, StepsByOneTowardsThePoint) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    bar.setValue(50);
    EventLog log(bar);
    ClickAt(bar, Qt::RightButton, {GetParam().x, 10});
    EXPECT_EQ(bar.Value(), GetParam().value);
    EXPECT_EQ(log.events.last(), QStringLiteral("Click"));
}

// The filled end sits at x 100. A right click left of it steps down by one, right of it steps up
// by one, and on it leaves 50. In every case Click is raised last.
INSTANTIATE_TEST_SUITE_P(Points, RightClickTest,
                         testing::Values(RightClickCase{"LeftOfTheEnd", 20, 49},
                                         RightClickCase{"RightOfTheEnd", 180, 51},
                                         RightClickCase{"OnTheEnd", 100, 50}),
                         [](const testing::TestParamInfo<RightClickCase>& info) {
                             return info.param.name;
                         });

TEST(ProgressBarMouse, RightClickBelowAValueAboveALoweredMax) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    bar.setValue(80);
    bar.setMax(60);
    ClickAt(bar, Qt::RightButton, {20, 10});
    // Value 80 lies above Max 60, and a right click to the left ends at 60, not at 79.
    EXPECT_EQ(bar.Value(), 60);
}

TEST(ProgressBarMouse, DoubleClickRepeatsTheLastPress) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    bar.setValue(50);
    EventLog log(bar);
    ClickAt(bar, Qt::RightButton, {20, 10});
    // The double click counts as a second press at x 20 and steps 49 to 48; its release raises no
    // second Click.
    SendMouse(bar, QEvent::MouseButtonDblClick, Qt::RightButton, {20, 10});
    SendMouse(bar, QEvent::MouseButtonRelease, Qt::RightButton, {20, 10});
    EXPECT_EQ(bar.Value(), 48);
    EXPECT_EQ(log.events, QStringList({"Change", "Click", "Change"}));
}

TEST(ProgressBarMouse, DisabledBarIgnoresTheMouse) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    bar.setEnabled(false);
    ClickAt(bar, Qt::LeftButton, {150, 10});
    // Disabled, the left click at x 150 leaves Value at 0 instead of 75.
    EXPECT_EQ(bar.Value(), 0);
}

TEST(ProgressBarMouse, PressOutsideIsIgnored) {
    cpvProgressBar bar;
    bar.resize(200, 20);
    // x 200 is one past the last pixel of a 200 pixel wide bar, so the press is outside and starts
    // no drag.
    SendMouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, {200, 10});
    SendMouse(bar, QEvent::MouseMove, Qt::NoButton, {150, 10});
    EXPECT_EQ(bar.Value(), 0);
}

TEST(ProgressBarMouse, PointerShapes) {
    QWidget host;
    auto* bar = new cpvProgressBar(&host);
    bar->setMousePointer(2);
    // Number 2 maps to the cross shape and 11 to the wait shape.
    EXPECT_EQ(bar->cursor().shape(), Qt::CrossCursor);
    bar->setMousePointer(11);
    EXPECT_EQ(bar->cursor().shape(), Qt::WaitCursor);
    bar->setMousePointer(99);
    // With 99 and no icon the control sets no cursor of its own. Once an icon exists the cursor
    // becomes a bitmap cursor, and 0 unsets it again.
    EXPECT_FALSE(bar->testAttribute(Qt::WA_SetCursor)) << "custom pointer without an icon";
    bar->setMouseIcon(Filled({16, 16}, Qt::blue));
    EXPECT_EQ(bar->cursor().shape(), Qt::BitmapCursor);
    bar->setMousePointer(0);
    EXPECT_FALSE(bar->testAttribute(Qt::WA_SetCursor));
}

// --- property bag ------------------------------------------------------------

QVariantMap ThroughStream(const QVariantMap& bag) {
    // Streaming out and back checks that every stored value survives QDataStream, not only the
    // in-memory map.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << bag;
    QDataStream in(bytes);
    QVariantMap back;
    in >> back;
    return back;
}

TEST(ProgressBarProperties, RoundTripKeepsEveryProperty) {
    QWidget host;
    auto* bar = new cpvProgressBar(&host);
    // Max is raised first so that Value 120 fits, and Value comes after Min because setting Min
    // moves Value onto it.
    bar->setMax(500);
    bar->setMin(20);
    bar->setValue(120);
    // Format 99 shows the custom text, so both must survive the trip.
    bar->setCaptionFormat(99);
    bar->setCaptionCustom(QStringLiteral("Track 1"));
    bar->setFontColor(Qt::white);
    QFont font("DejaVu Sans", 12);
    font.setBold(true);
    bar->setFont(font);
    bar->setOrientation(1);
    bar->setBarPicture(Filled({50, 10}, BarColour));
    bar->setBarPictureBack(Filled({50, 10}, BackColour));
    bar->setEnabled(false);
    bar->setMouseIcon(Filled({16, 16}, Qt::blue));
    bar->setMousePointer(99);

    const QVariantMap bag = ThroughStream(bar->WriteProperties());
    QStringList names = bag.keys();
    names.sort();
    // Every property differs from its default, so all thirteen names are stored.
    EXPECT_EQ(names, QStringList({"BarPicture", "BarPictureBack", "CaptionCustom", "CaptionFormat",
                                  "Enabled", "Font", "FontColor", "Max", "Min", "MouseIcon",
                                  "MousePointer", "Orientation", "Value"}));

    QWidget otherHost;
    auto* loaded = new cpvProgressBar(&otherHost);
    loaded->ReadProperties(bag);
    EXPECT_EQ(loaded->Value(), 120);
    EXPECT_EQ(loaded->Min(), 20);
    EXPECT_EQ(loaded->Max(), 500);
    EXPECT_EQ(loaded->CaptionFormat(), 99);
    EXPECT_EQ(loaded->CaptionCustom(), QStringLiteral("Track 1"));
    EXPECT_EQ(loaded->FontColor(), QColor(Qt::white));
    EXPECT_EQ(loaded->font().family(), font.family());
    EXPECT_TRUE(loaded->font().bold());
    EXPECT_EQ(loaded->font().pointSize(), 12);
    EXPECT_EQ(loaded->Orientation(), 1);
    EXPECT_EQ(loaded->BarPicture().toImage(), bar->BarPicture().toImage());
    EXPECT_EQ(loaded->BarPictureBack().toImage(), bar->BarPictureBack().toImage());
    // The loaded bar takes its size from the background picture, 50x10.
    EXPECT_EQ(loaded->size(), QSize(50, 10));
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_EQ(loaded->MousePointer(), 99);
    EXPECT_EQ(loaded->MouseIcon().toImage(), bar->MouseIcon().toImage());
    // Writing the loaded bar again gives the same set of names.
    EXPECT_EQ(loaded->WriteProperties().keys(), bag.keys());
}

TEST(ProgressBarProperties, LoadingForgetsTheLastRaisedValue) {
    cpvProgressBar bar;
    // Loading sets Value 70 without raising it, so setting 70 afterwards still raises Change.
    bar.ReadProperties({{"Min", 20}, {"Value", 70}});
    EventLog log(bar);
    bar.setValue(70);
    EXPECT_EQ(log.events, QStringList({"Change"})) << "the last raised value is Min after loading";
}

TEST(ProgressBarProperties, MissingPropertiesGoBackToTheirDefaults) {
    QWidget host;
    host.setFont(QFont("DejaVu Serif", 15));
    auto* bar = new cpvProgressBar(&host);
    bar->setMax(300);
    bar->setValue(250);
    bar->setCaptionFormat(3);
    bar->setFontColor(Qt::white);
    bar->setFont(QFont("DejaVu Sans", 9));
    bar->setEnabled(false);

    // An empty bag resets every property, including the font, which then comes from the host
    // again.
    bar->ReadProperties({});

    EXPECT_TRUE(bar->WriteProperties().isEmpty());
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->font().family(), QStringLiteral("DejaVu Serif")) << "the host's font again";
}

struct DamagedBagCase {
    const char* name;
    QVariantMap bag;
    int value, min, max;
};
void PrintTo(const DamagedBagCase& c, std::ostream* out) { *out << c.name; }

class DamagedBagTest : public testing::TestWithParam<DamagedBagCase> {};

TEST_P(DamagedBagTest, LoadsIntoAUsableRange) {
    cpvProgressBar bar;
    bar.resize(100, 20);
    // Loading adjusts the range instead of throwing. An empty or reversed range falls back to
    // 0..100. A value below Min moves up to Min, while a value above Max is kept, as setting Max
    // would leave it.
    bar.ReadProperties(GetParam().bag);
    EXPECT_EQ(bar.Value(), GetParam().value);
    EXPECT_EQ(bar.Min(), GetParam().min);
    EXPECT_EQ(bar.Max(), GetParam().max);
    bar.setCaptionFormat(2);
    // Painting with the loaded state and a percentage caption must still produce a picture.
    EXPECT_FALSE(bar.grab().isNull());
}

// Pointer 42 is not a known number, yet loading it leaves Value, Min and Max at their defaults.
INSTANTIATE_TEST_SUITE_P(
    Bags, DamagedBagTest,
    testing::Values(DamagedBagCase{"EmptyRange", {{"Min", 50}, {"Max", 50}, {"Value", 50}}, 50, 0,
                                   100},
                    DamagedBagCase{"ReversedRange", {{"Min", 80}, {"Max", 10}}, 0, 0, 100},
                    DamagedBagCase{"ValueBelowMin", {{"Min", 10}, {"Value", 5}}, 10, 10, 100},
                    DamagedBagCase{"ValueAboveMax", {{"Max", 10}, {"Value", 50}}, 50, 0, 10},
                    DamagedBagCase{"UnknownPointer", {{"MousePointer", 42}}, 0, 0, 100}),
    [](const testing::TestParamInfo<DamagedBagCase>& info) { return info.param.name; });

}  // namespace
