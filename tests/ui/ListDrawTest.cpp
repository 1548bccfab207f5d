/*
 * Tests ListDraw's helpers by reading pixels back from small images: Draw3DFrame's two-ring bevel
 * for each FrameStyle, DrawDottedLine's dot pattern, and DrawCellText's placing of characters on
 * fixed-width cells. The fixture installs a palette in which every role has its own colour before
 * each test, and restores the application palette afterwards. A pixel's colour then shows which
 * system colour GetSysColor gave for it. InkedCells draws one line of text and reduces it to one
 * character per 12-pixel cell: '#' where any pixel differs from white, '.' elsewhere.
 */
#include "ui/ListDraw.h"
#include "ui/SysColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

using ListDraw::FrameStyle;

// A palette whose roles all differ, so that every pixel tells its role.
QPalette DistinctPalette() {
    // None of these colours equals the green background that Draw lays down, so a frame pixel left
    // unpainted can never pass as a painted one.
    QPalette p;
    p.setColor(QPalette::Button, QColor(200, 200, 200));
    p.setColor(QPalette::ButtonText, QColor(1, 2, 3));
    p.setColor(QPalette::Light, QColor(255, 255, 250));
    p.setColor(QPalette::Midlight, QColor(230, 230, 225));
    p.setColor(QPalette::Dark, QColor(120, 120, 115));
    p.setColor(QPalette::Shadow, QColor(10, 10, 5));
    p.setColor(QPalette::Base, QColor(250, 240, 230));
    return p;
}

class ListDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application palette is global to the test process, so it is saved here and put back
        // in TearDown. Otherwise later tests would see this palette.
        m_saved = QApplication::palette();
        QApplication::setPalette(DistinctPalette());
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

    // The 10 by 8 image is first filled with pure green. Any pixel the frame does not paint stays
    // that colour, which the unfilled cases expect inside.
    static QImage Draw(FrameStyle style, bool fill) {
        QImage image(10, 8, QImage::Format_RGB32);
        image.fill(QColor(0, 255, 0));
        QPainter p(&image);
        ListDraw::Draw3DFrame(p, QRect(0, 0, 10, 8), style, fill);
        return image;
    }

    QPalette m_saved;
};

QColor C(SysColor role) {
    return GetSysColor(role);
}

TEST_F(ListDrawTest, FrameStylesUseTheirRolesOnEachEdge) {
    const QColor unfilled(0, 255, 0);
    struct Case {
        FrameStyle style;
        bool fill;
        QColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight, inside;
    };
    // Pressed swaps Raised's colours edge for edge, and ThinSunken swaps ThinRaised's inner ring.
    // The thin styles and Field paint their outer ring in ButtonFace. A thin style fills the
    // inside with ButtonFace even when fill is false.
    const Case cases[] = {
        {FrameStyle::Raised, true, C(SysColor::ButtonHighlight), C(SysColor::DarkShadow3D),
         C(SysColor::Light3D), C(SysColor::ButtonShadow), C(SysColor::ButtonFace)},
        {FrameStyle::Raised, false, C(SysColor::ButtonHighlight), C(SysColor::DarkShadow3D),
         C(SysColor::Light3D), C(SysColor::ButtonShadow), unfilled},
        {FrameStyle::Pressed, true, C(SysColor::DarkShadow3D), C(SysColor::ButtonHighlight),
         C(SysColor::ButtonShadow), C(SysColor::Light3D), C(SysColor::ButtonFace)},
        {FrameStyle::ThinRaised, false, C(SysColor::ButtonFace), C(SysColor::ButtonFace),
         C(SysColor::Light3D), C(SysColor::ButtonShadow), C(SysColor::ButtonFace)},
        {FrameStyle::ThinSunken, false, C(SysColor::ButtonFace), C(SysColor::ButtonFace),
         C(SysColor::ButtonShadow), C(SysColor::Light3D), C(SysColor::ButtonFace)},
        {FrameStyle::Field, true, C(SysColor::ButtonFace), C(SysColor::ButtonFace),
         C(SysColor::DarkShadow3D), C(SysColor::ButtonHighlight), C(SysColor::Window)},
    };
    // In the 10 by 8 rectangle the right column is x 9 and the bottom row is y 7. So (0,0) and
    // (4,0) sample the outer top-left edges, (9,7) and (9,0) the outer bottom-right ones, (1,1)
    // and (8,6) the inner ring, and (4,4) the inside.
    for (const Case& c : cases) {
        // The style's number labels any failure, since one loop covers every case.
        SCOPED_TRACE(static_cast<int>(c.style));
        const QImage img = Draw(c.style, c.fill);
        EXPECT_EQ(img.pixelColor(0, 0), c.outerTopLeft);
        EXPECT_EQ(img.pixelColor(4, 0), c.outerTopLeft);
        EXPECT_EQ(img.pixelColor(9, 7), c.outerBottomRight);
        EXPECT_EQ(img.pixelColor(9, 0), c.outerBottomRight); // the far corners go with bottom-right
        EXPECT_EQ(img.pixelColor(1, 1), c.innerTopLeft);
        EXPECT_EQ(img.pixelColor(8, 6), c.innerBottomRight);
        EXPECT_EQ(img.pixelColor(4, 4), c.inside);
    }
}

// The third argument works as a pixel count from the start point. Seven pixels from x 1 cover 1 to
// 7 and set 1, 3, 5 and 7. Four pixels from y 3 cover 3 to 6 and set only 3 and 5.
TEST_F(ListDrawTest, DottedLineSetsEverySecondPixelFromTheFirst) {
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        ListDraw::DrawDottedLine(p, 1, 2, 7, Qt::Horizontal, Qt::black);
        ListDraw::DrawDottedLine(p, 10, 3, 4, Qt::Vertical, Qt::red);
    }
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(image.pixelColor(x, 2),
                  (x >= 1 && x <= 7 && (x - 1) % 2 == 0) ? QColor(Qt::black) : QColor(Qt::white))
            << x;
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(image.pixelColor(10, y), (y == 3 || y == 5) ? QColor(Qt::red) : QColor(Qt::white))
            << y;
}

} // namespace

namespace {

// The cells of a line that hold ink, drawn with cells 12 pixels wide.
std::string InkedCells(std::string_view text, bool eastAsian, QImage* out = nullptr) {
    // The 14-pixel font is wider than a 12-pixel cell, so a glyph drawn at its own advance would
    // drift out of its cells. The cell pattern catches that drift.
    constexpr int kCell = 12;
    QImage image(kCell * 12, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QFont font(QStringLiteral("monospace"));
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(Qt::black);
        ListDraw::DrawCellText(p, 0, 18, kCell, text, eastAsian);
    }
    std::string cells;
    // Each cell's 12 columns are scanned top to bottom, and the scan stops at the first pixel that
    // is not white.
    for (int cell = 0; cell < 12; ++cell) {
        bool ink = false;
        for (int x = cell * kCell; x < (cell + 1) * kCell && !ink; ++x)
            for (int y = 0; y < image.height() && !ink; ++y)
                ink = image.pixel(x, y) != qRgb(255, 255, 255);
        cells += ink ? '#' : '.';
    }
    if (out)
        *out = image;
    return cells;
}

} // namespace

// Every character lands on the cells the width rule gives it, whatever its
// glyph's own advance, and never inks the next character's cells.
TEST(DrawCellText, CharactersLandOnTheirCells) {
    struct Case {
        const char* text;
        bool eastAsian;
        const char* cells;
    };
    // A '.' marks a blank cell, or a cell of a two-cell character that its glyph leaves empty.
    // What the cases fix is where the next character starts. After ♭ and a space, b lands in cell
    // 2 when ♭ takes one cell, and in cell 3 when it takes two.
    const Case cases[] = {
        {"ab c", false, "##.#........"},
        {"\xE3\x81\x82"
         "b",
         false, "###........."}, // あ takes two cells
        {"\xE2\x99\xAD"
         " b",
         false, "#.#........."}, // ♭ one cell outside CP932 songs
        {"\xE2\x99\xAD"
         " b",
         true, "#..#........"}, // and two in them
        {"\xE2\x91\xA0"
         "x",
         false, "##.........."},               // ① squeezed into one cell
        {"x\xC2\x85y", false, "#.#........."}, // a C1 control is a blank
        {"\xFF"
         "a",
         false, "##.........."}, // an invalid byte shows as "?"
    };
    for (const Case& c : cases)
        EXPECT_EQ(InkedCells(c.text, c.eastAsian), c.cells) << c.text << " " << c.eastAsian;
}

TEST(DrawCellText, ACombiningMarkIsDrawnOnItsLetter) {
    QImage plain, marked;
    // The combining mark adds no cell, so both lines ink only the first cell. The images still
    // differ because the mark itself is drawn.
    EXPECT_EQ(InkedCells("e", false, &plain), "#...........");
    EXPECT_EQ(InkedCells("e\xCC\x81", false, &marked), "#...........");
    EXPECT_NE(plain, marked);
}
