// The editor window as it is laid out and drawn: places, sizes, fonts, colours, stacking.

#include "editor_test_support.h"

#include "Colours.h"
#include "FrameShape.h"
#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Pixels of a colour near the given one (text is drawn with smoothed edges).
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40) {
    // Compares channel by channel and ignores alpha. With the default tolerance a channel of 255
    // accepts 215 to 255, and one of 0 accepts 0 to 40.
    int count = 0;
    // Clipped first, so no pixel outside the image is read. An area wholly outside leaves an empty
    // rectangle, the loops do not run and the count is 0.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison adds 1 when all three channels are close, otherwise 0.
            count += qAbs(pixel.red() - colour.red()) <= tolerance &&
                     qAbs(pixel.green() - colour.green()) <= tolerance &&
                     qAbs(pixel.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

// One exact pixel, for spots where a flat colour is expected; pixelsNear() is for smoothed text.
QColor colourAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// The colour the palette assigns, not one that was drawn. The pixels themselves are checked in
// picture().
QColor textColour(const QWidget* widget, QPalette::ColorRole role) {
    return widget->palette().color(role);
}

} // namespace

class EditorLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh window for each data row, so a panel or viewer shown in one test is hidden again in
    // the next.
    void init() { QVERIFY(showEditor(editor_)); }
    void cleanup() { editor_.reset(); }

    void windowIsBorderlessAtItsPlace();
    void commandLabels_data();
    void commandLabels();
    void frameRectangles_data();
    void frameRectangles();
    void editorTextArea();
    void movePanelAndItsLabels_data();
    void movePanelAndItsLabels();
    void viewer();
    void panelAndViewerCoverTheCommands();
    void applicationIconIsTheRenderedPicture();
    void picture();

private:
    std::unique_ptr<TestEditor> editor_;
};

void EditorLayoutTest::windowIsBorderlessAtItsPlace() {
    QVERIFY(editor_->window.isWindow());
    QVERIFY(editor_->window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(editor_->window.windowTitle(), u"ЗУРО"_qs);
    QCOMPARE(editor_->window.geometry(), QRect(347, 260, 488, 249));
    // A window without decoration has no margin around its contents, so both rectangles agree.
    QCOMPARE(editor_->window.frameGeometry(), editor_->window.geometry());
    QCOMPARE(editor_->window.minimumSize(),
             editor_->window.maximumSize()); // the user cannot resize it
    QVERIFY(!editor_->window.windowIcon().isNull());
    QCOMPARE(editor_->window.objectName(), u"Form1"_qs);
}

// Each command label at its place, under the name the window's layout gives it.
void EditorLayoutTest::commandLabels_data() {
    // The role is a pointer to a member of EditorControls, not a control. Rows are built before
    // init() has made an editor, so there is no label to point at yet.
    QTest::addColumn<TextLabelRole>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry"); // the caption's in Arial, also the click area
    QTest::newRow("open") << &EditorControls::openLabel << u"Label1"_qs << u"ОТКРЫТЬ"_qs
                          << QRect(16, 16, 99, 24);
    QTest::newRow("about") << &EditorControls::aboutLabel << u"Label5"_qs << u"О ПРОГРАММЕ"_qs
                           << QRect(120, 16, 152, 24);
    QTest::newRow("close") << &EditorControls::closeLabel << u"Label2"_qs << u"ЗАКРЫТЬ"_qs
                           << QRect(280, 16, 97, 24);
    QTest::newRow("move") << &EditorControls::moveLabel << u"Label8"_qs << u"ДВИГАТЬ"_qs
                          << QRect(384, 16, 93, 24);
    QTest::newRow("help") << &EditorControls::helpLabel << u"Label4"_qs << u"СПРАВКА"_qs
                          << QRect(16, 48, 95, 24);
    QTest::newRow("save") << &EditorControls::saveLabel << u"Label3"_qs << u"СОХРАНИТЬ"_qs
                          << QRect(128, 48, 127, 24);
    QTest::newRow("run") << &EditorControls::runLabel << u"Label7"_qs << u"ЗАПУСК"_qs
                         << QRect(272, 48, 80, 24);
    QTest::newRow("new") << &EditorControls::newLabel << u"Label6"_qs << u"СОЗДАТЬ"_qs
                         << QRect(368, 48, 97, 24);
}

void EditorLayoutTest::commandLabels() {
    QFETCH(TextLabelRole, role);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    // Applies the row's member pointer to the controls of the editor that init() made for this
    // row.
    TextLabel* label = editor_->controls.*role;
    QCOMPARE(label->objectName(), name);
    QCOMPARE(label->parentWidget(), &editor_->window);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().pixelSize(), 21);
    QCOMPARE(label->font().family(), u"Arial"_qs);
    QCOMPARE(textColour(label, QPalette::WindowText), Colours::green);
    // Commands must not take the focus, or a click on one would pull it away from the program
    // text.
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    // The caption shows whole. Drawn by a label wider than the rectangle, it would reach
    // past it in some captions; then the label must not show that drawing cut off at its
    // edge (the stand-in font draws ЗАПУСК 82.5 px wide, its rectangle is 80).
    TextLabel wide(caption, nullptr);
    // Same left edge, height and font, with 20 pixels more width, so the pixels of both drawings
    // can be compared one to one. For ЗАПУСК the columns 80 to 99 lie past the real rectangle.
    wide.place(QRect(0, 0, geometry.width() + 20, geometry.height()), label->font(),
               Colours::green);
    const QImage drawn = label->grab().toImage();
    const QImage wideDrawn = wide.grab().toImage();
    // Thresholds instead of an exact colour, since the edges of the letters are smoothed. Both
    // drawings go through the same test, so a borderline pixel counts alike in both.
    const auto ink = [](const QImage& image, int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return pixel.green() > 60 && pixel.red() < 100 && pixel.blue() < 100;
    };
    // Ink of the wide drawing beyond the rectangle, ink of the real label in its last four
    // columns, and pixels inside the rectangle where the two drawings disagree.
    int inkPastTheEdge = 0, inkAtTheEnd = 0, differing = 0;
    for (int y = 0; y < geometry.height(); ++y) {
        for (int x = geometry.width(); x < wide.width(); ++x)
            inkPastTheEdge += ink(wideDrawn, x, y);
        for (int x = 0; x < geometry.width(); ++x) {
            // For the 80 pixels of ЗАПУСК these are the columns 76 to 79.
            inkAtTheEnd += x >= geometry.width() - 4 && ink(drawn, x, y);
            // Stays 0 when the label holds just the left part of the wide drawing.
            differing += ink(drawn, x, y) != ink(wideDrawn, x, y);
        }
    }
    // A caption that stops short of the rectangle would fail here, for instance one drawn in a
    // much narrower font.
    QVERIFY2(inkAtTheEnd > 0, "the caption does not reach the rectangle's end");
    // Ink past the edge means the plain drawing does not fit. If the label then matched it pixel
    // for pixel inside the rectangle, the rest would simply be cut off, so some difference is
    // required. A caption that fits may match exactly.
    if (inkPastTheEdge > 0)
        QVERIFY2(differing > 0, "the caption is cut off at the rectangle's edge");
}

void EditorLayoutTest::frameRectangles_data() {
    QTest::addColumn<FrameRole>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Columns 0 to 8. The top and bottom bars start at column 8 and end at 480, so they overlap
    // both side bars by one pixel and leave no gap at the corners.
    QTest::newRow("left") << &EditorControls::frameLeft << u"Shape1"_qs << QRect(0, 0, 9, 249);
    QTest::newRow("top") << &EditorControls::frameTop << u"Shape2"_qs << QRect(8, 0, 473, 9);
    QTest::newRow("bottom") << &EditorControls::frameBottom << u"Shape3"_qs
                            << QRect(8, 240, 473, 9);
    // Columns 480 to 488, while the last column of the 488 pixel window is 487, so 8 of the 9
    // pixels can be seen.
    QTest::newRow("right, a pixel past the window")
        << &EditorControls::frameRight << u"Shape4"_qs << QRect(480, 0, 9, 249);
}

void EditorLayoutTest::frameRectangles() {
    QFETCH(FrameRole, role);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    const FrameShape* shape = editor_->controls.*role;
    QCOMPARE(shape->objectName(), name);
    QCOMPARE(shape->geometry(), geometry);
    QCOMPARE(shape->colour(), Colours::aqua);
    // Mouse events pass through the frame to what lies beneath it.
    QVERIFY(shape->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void EditorLayoutTest::editorTextArea() {
    const EditorTextArea* memo = editor_->controls.programText;
    QCOMPARE(memo->objectName(), u"Memo1"_qs);
    QCOMPARE(memo->geometry(), QRect(10, 72, 470, 153));
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->font().pixelSize(), 19);
    QCOMPARE(memo->font().family(), u"Arial"_qs);
    QCOMPARE(textColour(memo, QPalette::Base), Colours::fuchsia);
    QCOMPARE(textColour(memo, QPalette::Text), Colours::blue);
    // A bar that is there from the start keeps the text width constant. If it appeared as the
    // program grew, lines already entered would wrap anew.
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(memo->verticalScrollBar()->isVisible());
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Breaks between words where it can and inside a word that is longer than the line.
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QVERIFY(memo->tabChangesFocus());
    QVERIFY(!memo->isReadOnly());
    // One empty line, the caret before its break, and the focus.
    QCOMPARE(memo->text(), u"\n"_qs);
    QCOMPARE(memo->textCursor().position(), 0);
    // The text is one break, which makes two blocks in the document but one line for the program,
    // an empty one.
    QCOMPARE(editor_->window.editorLines(), std::vector<std::string>{""});
    // The window's own record of its focus widget, which holds even when the window is not the
    // active one.
    QCOMPARE(editor_->window.focusWidget(), memo);
}

void EditorLayoutTest::movePanelAndItsLabels_data() {
    QTest::addColumn<GlyphLabelRole>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Several of these labels reach outside the 473 by 233 panel: this one starts 16 pixels above
    // it, the left one 96 pixels before it, and the right one ends at 541. That is why the test
    // below asks for the glyph, not the label, to be inside the panel.
    QTest::newRow("up") << &EditorControls::upArrow << u"Label9"_qs << QRect(208, -16, 53, 110);
    QTest::newRow("right") << &EditorControls::rightArrow << u"Label10"_qs
                           << QRect(296, 64, 245, 110);
    QTest::newRow("left") << &EditorControls::leftArrow << u"Label11"_qs
                          << QRect(-96, 64, 245, 110);
    QTest::newRow("down") << &EditorControls::downArrow << u"Label12"_qs
                          << QRect(208, 128, 53, 110);
    // Rows 80 to 150 of the panel, overlapping the up arrow's label, which ends at 93, and the
    // down arrow's, which starts at 128.
    QTest::newRow("check mark") << &EditorControls::checkMark << u"Label13"_qs
                                << QRect(216, 80, 50, 71);
}

void EditorLayoutTest::movePanelAndItsLabels() {
    QFETCH(GlyphLabelRole, role);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget* panel = editor_->controls.movePanel;
    QCOMPARE(panel->objectName(), u"Panel1"_qs);
    QCOMPARE(panel->geometry(), QRect(8, 8, 473, 233));
    // Tells that the panel itself is hidden. Merely not being visible could also come from a
    // hidden window.
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    const GlyphLabel* label = editor_->controls.*role;
    QCOMPARE(label->objectName(), name);
    QCOMPARE(label->parentWidget(), panel);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // The glyph is drawn inside the label and inside the panel.
    const QRectF glyph = label->glyphBox();
    QVERIFY(QRectF(label->rect()).contains(glyph) ||
            glyph.width() > label->width()); // the up and down arrows fill their width
    // Moves the glyph's box from the label's coordinates to the panel's before comparing.
    QVERIFY(QRectF(editor_->controls.movePanel->rect()).contains(glyph.translated(label->pos())));
}

void EditorLayoutTest::viewer() {
    const ViewerTextArea* memo = editor_->controls.viewer;
    QCOMPARE(memo->objectName(), u"Memo2"_qs);
    // The same rectangle as the move panel's, so the viewer covers the panel whole when both are
    // shown.
    QCOMPARE(memo->geometry(), QRect(8, 8, 473, 233));
    QVERIFY(memo->isHidden());
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->font().pixelSize(), 21);
    QCOMPARE(textColour(memo, QPalette::Base), Colours::lime);
    QCOMPARE(textColour(memo, QPalette::Text), Colours::red);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void EditorLayoutTest::panelAndViewerCoverTheCommands() {
    // A child's geometry is in its parent's coordinates, here the window's, which childAt() takes
    // as they are.
    const QPoint label1 = editor_->controls.openLabel->geometry().center();
    const QPoint editor = editor_->controls.programText->geometry().center();
    QCOMPARE(editor_->window.childAt(label1), editor_->controls.openLabel);
    // At this point childAt() finds the viewport inside the text area rather than the area itself,
    // so the check asks for an ancestor.
    QVERIFY(editor_->controls.programText->isAncestorOf(editor_->window.childAt(editor)));

    // The later of two overlapping move labels takes the point.
    editor_->controls.movePanel->show();
    // The point is (65, 27) in the window and (57, 19) in the panel, above the left arrow's label,
    // so the panel itself is found.
    QCOMPARE(editor_->window.childAt(label1), editor_->controls.movePanel);
    QCOMPARE(editor_->controls.movePanel->childAt(230, 88),
             editor_->controls.checkMark); // over the up arrow's label
    QCOMPARE(editor_->controls.movePanel->childAt(230, 140),
             editor_->controls.checkMark); // over the down arrow's
    // Row 40 is above the check mark's label, so nothing contests the up arrow here.
    QCOMPARE(editor_->controls.movePanel->childAt(230, 40), editor_->controls.upArrow);

    // The panel is still shown, so this also checks that the viewer is stacked above it.
    editor_->controls.viewer->show();
    QVERIFY(editor_->controls.viewer->isAncestorOf(editor_->window.childAt(label1)));
    QVERIFY(editor_->controls.viewer->isAncestorOf(editor_->window.childAt(editor)));
}

// The icon is the picture rendered from the icon's SVG at build time, in both sizes.
void EditorLayoutTest::applicationIconIsTheRenderedPicture() {
    const QIcon icon = EditorWindow::applicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY(sizes.contains(QSize(48, 48)));
    QVERIFY(sizes.contains(QSize(256, 256)));
    const QImage image = icon.pixmap(256, 256).toImage();
    // An icon may hand out a smaller picture than asked for. The points below are meant for 256
    // pixels, so the size is settled first.
    QCOMPARE(image.size(), QSize(256, 256));
    QCOMPARE(colourAt(image, 12, 128), Colours::aqua);               // the frame
    QCOMPARE(colourAt(image, 40, 128), Colours::fuchsia);            // inside it
    // Only the alpha is compared, since the colour of a fully transparent pixel means nothing.
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);                     // beyond its rounded corner
    QVERIFY(pixelsNear(image, image.rect(), Colours::green) > 1000); // the letter
}

void EditorLayoutTest::picture() {
    editor_->controls.programText->setPlainText(u"ЗАГ 2\nВЫВ"_qs);
    // Draws the window with its visible children into a picture, which is taken again after each
    // change below.
    QImage image = editor_->window.grab().toImage();
    QCOMPARE(image.size(), QSize(488, 249));

    // The frame on the four edges; 8 pixels of the right one show.
    for (const QPoint edge :
         {QPoint(0, 120), QPoint(8, 120), QPoint(200, 0), QPoint(200, 8), QPoint(200, 240),
          QPoint(200, 248), QPoint(480, 120), QPoint(487, 120)})
        QCOMPARE(colourAt(image, edge.x(), edge.y()), Colours::aqua);
    // The background between the frame and the labels, and the editor without text.
    QCOMPARE(colourAt(image, 12, 60), Colours::fuchsia);
    // Left of the labels and above them, yet inside the frame, which ends at pixel 8.
    QCOMPARE(colourAt(image, 12, 12), Colours::fuchsia);
    QCOMPARE(colourAt(image, 200, 200), Colours::fuchsia);
    // Green captions within each label, blue program text in the editor.
    for (const TextLabel* label :
         {editor_->controls.openLabel, editor_->controls.closeLabel, editor_->controls.saveLabel,
          editor_->controls.helpLabel, editor_->controls.aboutLabel, editor_->controls.newLabel,
          editor_->controls.runLabel, editor_->controls.moveLabel})
        QVERIFY2(pixelsNear(image, label->geometry(), Colours::green) > 30,
                 qPrintable(label->objectName()));
    // The upper left part of the editor, where both lines of the program are.
    QVERIFY(pixelsNear(image, QRect(10, 72, 200, 50), Colours::blue) > 30);
    // Program text must not take the colour of the captions.
    QCOMPARE(pixelsNear(image, QRect(10, 72, 200, 50), Colours::green), 0);

    // The move panel: yellow, with red arrows and the check mark in their labels.
    editor_->controls.movePanel->show();
    image = editor_->window.grab().toImage();
    // The panel starts at (8, 8) in the window, so this is its point (12, 12), clear of the arrow
    // labels.
    QCOMPARE(colourAt(image, 20, 20), Colours::yellow);
    QCOMPARE(colourAt(image, 460, 230), Colours::yellow);
    // No trace of a caption may remain: the panel is opaque.
    QCOMPARE(pixelsNear(image, editor_->controls.openLabel->geometry(), Colours::green), 0);
    for (const GlyphLabel* label :
         {editor_->controls.upArrow, editor_->controls.rightArrow, editor_->controls.leftArrow,
          editor_->controls.downArrow, editor_->controls.checkMark}) {
        // From the label's coordinates to the panel's, then to the window's, and outwards to whole
        // pixels so that no edge of the glyph is lost.
        const QRect glyph = label->glyphBox()
                                .translated(label->pos() + editor_->controls.movePanel->pos())
                                .toAlignedRect();
        // A tolerance of 10 leaves out most smoothed edges, so the count stands for the solid
        // inside of the glyph.
        QVERIFY2(pixelsNear(image, glyph, Colours::red, 10) > 300, qPrintable(label->objectName()));
        // Solid red in the arrow's middle and at the check mark's corner.
        const QPoint solid =
            glyph.center() + (label == editor_->controls.checkMark ? QPoint(-6, 14) : QPoint());
        // The centre of the check mark's box need not be on its stroke, so its point is moved 6
        // pixels left and 14 down.
        QCOMPARE(colourAt(image, solid.x(), solid.y()), Colours::red);
    }
    // The window point (218, 10): two pixels in from the left edge of the up arrow's label and two
    // below the top of the panel. The arrow leaves this corner free, so the panel's colour shows.
    QCOMPARE(colourAt(image, editor_->controls.upArrow->x() + 8 + 2, 8 + 2), Colours::yellow);

    // The viewer over both: lime with red text.
    editor_->controls.viewer->setPlainText(u"О ПРОГРАММЕ\nЗУРО"_qs);
    editor_->controls.viewer->show();
    image = editor_->window.grab().toImage();
    QCOMPARE(colourAt(image, 200, 200), Colours::lime);
    QVERIFY(pixelsNear(image, QRect(8, 8, 200, 60), Colours::red) > 30);
    // Below the two lines of text there is no red, so the arrows of the panel, which is still
    // shown beneath, do not come through. The area ends at column 447, well before the scroll bar.
    QCOMPARE(pixelsNear(image, QRect(8, 100, 440, 140), Colours::red), 0);
    // The viewer starts at column 8, so the outer part of the frame stays in sight.
    QCOMPARE(colourAt(image, 0, 120), Colours::aqua);
}

QTEST_MAIN(EditorLayoutTest)
#include "editor_layout_test.moc"
