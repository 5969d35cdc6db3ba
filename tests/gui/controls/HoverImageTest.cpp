/*
 * Checks a small picture control built from a standard style icon and a look. The test expects no
 * pixmap until the window is shown, and a 20x20 size before that. Once shown, the hot look must
 * have coloured pixels and the resting look only greys, with the same alpha mask. The control must
 * also raise entered and clicked signals, and a right click must not trigger clicked.
 */
#include "gui/controls/HoverImage.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// How many visible pixels of the picture have a colour (not a grey).
int ColouredPixels(const QPixmap& picture) {
    // Converting to ARGB32 gives every pixel a real alpha channel, whatever format the pixmap
    // holds.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A grey has equal red, green and blue, so any difference between channels counts;
            // fully transparent pixels are skipped.
            coloured += c.alpha() > 0 && (c.red() != c.green() || c.green() != c.blue());
        }
    return coloured;
}

// The pictures are made when first shown (the icon theme is not asked
// while the window starts): hot in colour, resting greyed, the same shape.
TEST(HoverImage, MakesItsPictureWhenFirstShownHotInColourRestingGrey) {
    QWidget window;
    auto* hot = new HoverImage(QStyle::SP_DirOpenIcon, HoverImage::Look::Hot, QStringLiteral("Open"), &window);
    auto* resting = new HoverImage(QStyle::SP_DirOpenIcon, HoverImage::Look::Resting, QString(), &window);
    resting->move(30, 0);
    EXPECT_TRUE(hot->pixmap().isNull());
    EXPECT_TRUE(resting->pixmap().isNull());
    EXPECT_EQ(hot->size(), QSize(20, 20)) << "the layout gets its size before the picture";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(hot->pixmap().isNull());
    ASSERT_FALSE(resting->pixmap().isNull());
    EXPECT_EQ(hot->pixmap().size(), resting->pixmap().size());
    EXPECT_GT(ColouredPixels(hot->pixmap()), 0);
    EXPECT_EQ(ColouredPixels(resting->pixmap()), 0);
    // Alpha8 keeps only the alpha channel, so equal images mean the two pictures cover exactly the
    // same pixels.
    EXPECT_EQ(hot->pixmap().toImage().convertToFormat(QImage::Format_Alpha8),
              resting->pixmap().toImage().convertToFormat(QImage::Format_Alpha8));
}

TEST(HoverImage, ReportsTheMouseEnteringAndALeftClickInside) {
    HoverImage image(QStyle::SP_DialogSaveButton, HoverImage::Look::Hot);
    image.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
    QSignalSpy entered(&image, &HoverImage::entered);
    QSignalSpy clicked(&image, &HoverImage::clicked);
    QEvent enter(QEvent::Enter);
    // Sent directly to the widget, so exactly one Enter reaches it.
    QCoreApplication::sendEvent(&image, &enter);
    // The right click comes first, and clicked must still count only the left one.
    QTest::mouseClick(&image, Qt::RightButton);
    QTest::mouseClick(&image, Qt::LeftButton);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
