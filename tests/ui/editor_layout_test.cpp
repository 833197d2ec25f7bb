// The editor window as it is laid out and drawn: places, sizes, fonts, colours, stacking.

#include "editor_test_support.h"

#include "Colours.h"
#include "FrameShape.h"
#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "Unit1.h"

#include <QFontInfo>
#include <QScrollBar>
#include <QTest>

namespace {

// Pixels of a colour near the given one (text is drawn with smoothed edges).
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += qAbs(pixel.red() - colour.red()) <= tolerance &&
                     qAbs(pixel.green() - colour.green()) <= tolerance &&
                     qAbs(pixel.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

QColor colourAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

QColor textColour(const QWidget* widget, QPalette::ColorRole role) {
    return widget->palette().color(role);
}

} // namespace

class EditorLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(showEditor(form_)); }
    void cleanup() { form_.reset(); }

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
    void applicationIconIsDrawn();
    void picture();

private:
    std::unique_ptr<TForm1> form_;
};

void EditorLayoutTest::windowIsBorderlessAtItsPlace() {
    QVERIFY(form_->isWindow());
    QVERIFY(form_->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form_->windowTitle(), u"ЗУРО"_qs);
    QCOMPARE(form_->geometry(), QRect(347, 260, 488, 249));
    QCOMPARE(form_->frameGeometry(), form_->geometry());
    QCOMPARE(form_->minimumSize(), form_->maximumSize()); // the user cannot resize it
    QVERIFY(!form_->windowIcon().isNull());
}

void EditorLayoutTest::commandLabels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("designed"); // in Arial; the label fits its caption in the font it gets
    QTest::newRow("Label1") << u"Label1"_qs << u"ОТКРЫТЬ"_qs << QRect(16, 16, 99, 24);
    QTest::newRow("Label5") << u"Label5"_qs << u"О ПРОГРАММЕ"_qs << QRect(120, 16, 152, 24);
    QTest::newRow("Label2") << u"Label2"_qs << u"ЗАКРЫТЬ"_qs << QRect(280, 16, 97, 24);
    QTest::newRow("Label8") << u"Label8"_qs << u"ДВИГАТЬ"_qs << QRect(384, 16, 93, 24);
    QTest::newRow("Label4") << u"Label4"_qs << u"СПРАВКА"_qs << QRect(16, 48, 95, 24);
    QTest::newRow("Label3") << u"Label3"_qs << u"СОХРАНИТЬ"_qs << QRect(128, 48, 127, 24);
    QTest::newRow("Label7") << u"Label7"_qs << u"ЗАПУСК"_qs << QRect(272, 48, 80, 24);
    QTest::newRow("Label6") << u"Label6"_qs << u"СОЗДАТЬ"_qs << QRect(368, 48, 97, 24);
}

void EditorLayoutTest::commandLabels() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, designed);
    const auto* label = form_->findChild<TextLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), form_.get());
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), designed.topLeft());
    QCOMPARE(label->font().pixelSize(), 21);
    QCOMPARE(label->font().family(), u"Arial"_qs);
    QCOMPARE(textColour(label, QPalette::WindowText), Colours::green);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // The caption fits: its advance and its ink, no more than a pixel or two of rounding.
    const QFontMetricsF metrics(label->font());
    const int advance = qCeil(metrics.horizontalAdvance(caption));
    QVERIFY2(label->width() >= advance && label->width() <= advance + 2,
             qPrintable(QString::number(advance)));
    QCOMPARE(label->height(), qCeil(metrics.height()));
    // Liberation Sans stands in for Arial with nearly its metrics.
    if (QFontInfo(label->font()).family() == u"Liberation Sans"_qs) {
        QVERIFY2(qAbs(label->width() - designed.width()) <= 4,
                 qPrintable(QString::number(label->width())));
        QCOMPARE(label->height(), designed.height());
    }
}

void EditorLayoutTest::frameRectangles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("left") << u"Shape1"_qs << QRect(0, 0, 9, 249);
    QTest::newRow("top") << u"Shape2"_qs << QRect(8, 0, 473, 9);
    QTest::newRow("bottom") << u"Shape3"_qs << QRect(8, 240, 473, 9);
    QTest::newRow("right, a pixel past the window") << u"Shape4"_qs << QRect(480, 0, 9, 249);
}

void EditorLayoutTest::frameRectangles() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    const auto* shape = form_->findChild<FrameShape*>(name);
    QVERIFY(shape);
    QCOMPARE(shape->geometry(), geometry);
    QCOMPARE(shape->colour(), Colours::aqua);
    QVERIFY(shape->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void EditorLayoutTest::editorTextArea() {
    const EditorTextArea* memo = form_->Memo1;
    QCOMPARE(memo->geometry(), QRect(10, 72, 470, 153));
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->font().pixelSize(), 19);
    QCOMPARE(memo->font().family(), u"Arial"_qs);
    QCOMPARE(textColour(memo, QPalette::Base), Colours::fuchsia);
    QCOMPARE(textColour(memo, QPalette::Text), Colours::blue);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(memo->verticalScrollBar()->isVisible());
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QVERIFY(memo->tabChangesFocus());
    QVERIFY(!memo->isReadOnly());
    // One empty line, the caret before its break, and the focus.
    QCOMPARE(memo->text(), u"\n"_qs);
    QCOMPARE(memo->textCursor().position(), 0);
    QCOMPARE(form_->editorLines(), std::vector<std::string>{""});
    QCOMPARE(form_->focusWidget(), memo);
}

void EditorLayoutTest::movePanelAndItsLabels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("up") << u"Label9"_qs << QRect(208, -16, 53, 110);
    QTest::newRow("right") << u"Label10"_qs << QRect(296, 64, 245, 110);
    QTest::newRow("left") << u"Label11"_qs << QRect(-96, 64, 245, 110);
    QTest::newRow("down") << u"Label12"_qs << QRect(208, 128, 53, 110);
    QTest::newRow("check mark") << u"Label13"_qs << QRect(216, 80, 50, 71);
}

void EditorLayoutTest::movePanelAndItsLabels() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QCOMPARE(form_->Panel1->geometry(), QRect(8, 8, 473, 233));
    QVERIFY(form_->Panel1->isHidden());
    QCOMPARE(form_->Panel1->focusPolicy(), Qt::NoFocus);
    const auto* label = form_->Panel1->findChild<GlyphLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // The glyph is drawn inside the label and inside the panel.
    const QRectF glyph = label->glyphBox();
    QVERIFY(QRectF(label->rect()).contains(glyph) ||
            glyph.width() > label->width()); // the up and down arrows fill their width
    QVERIFY(QRectF(form_->Panel1->rect()).contains(glyph.translated(label->pos())));
}

void EditorLayoutTest::viewer() {
    const ViewerTextArea* memo = form_->Memo2;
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
    const QPoint label1 = form_->Label1->geometry().center();
    const QPoint editor = form_->Memo1->geometry().center();
    QCOMPARE(form_->childAt(label1), form_->Label1);
    QVERIFY(form_->Memo1->isAncestorOf(form_->childAt(editor)));

    // The later of two overlapping move labels takes the point.
    form_->Panel1->show();
    QCOMPARE(form_->childAt(label1), form_->Panel1);
    QCOMPARE(form_->Panel1->childAt(230, 88), form_->Label13);  // over the up arrow's label
    QCOMPARE(form_->Panel1->childAt(230, 140), form_->Label13); // over the down arrow's
    QCOMPARE(form_->Panel1->childAt(230, 40), form_->Label9);

    form_->Memo2->show();
    QVERIFY(form_->Memo2->isAncestorOf(form_->childAt(label1)));
    QVERIFY(form_->Memo2->isAncestorOf(form_->childAt(editor)));
}

void EditorLayoutTest::applicationIconIsDrawn() {
    const QIcon icon = TForm1::applicationIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    QCOMPARE(colourAt(image, 1, 32), Colours::aqua);
    QCOMPARE(colourAt(image, 10, 10), Colours::fuchsia);
    QVERIFY(pixelsNear(image, image.rect(), Colours::green) > 50);
}

void EditorLayoutTest::picture() {
    form_->Memo1->setPlainText(u"ЗАГ 2\nВЫВ"_qs);
    QImage image = form_->grab().toImage();
    QCOMPARE(image.size(), QSize(488, 249));

    // The frame on the four edges; 8 pixels of the right one show.
    for (const QPoint edge :
         {QPoint(0, 120), QPoint(8, 120), QPoint(200, 0), QPoint(200, 8), QPoint(200, 240),
          QPoint(200, 248), QPoint(480, 120), QPoint(487, 120)})
        QCOMPARE(colourAt(image, edge.x(), edge.y()), Colours::aqua);
    // The background between the frame and the labels, and the editor without text.
    QCOMPARE(colourAt(image, 12, 60), Colours::fuchsia);
    QCOMPARE(colourAt(image, 12, 12), Colours::fuchsia);
    QCOMPARE(colourAt(image, 200, 200), Colours::fuchsia);
    // Green captions within each label, blue program text in the editor.
    for (const TextLabel* label : {form_->Label1, form_->Label2, form_->Label3, form_->Label4,
                                   form_->Label5, form_->Label6, form_->Label7, form_->Label8})
        QVERIFY2(pixelsNear(image, label->geometry(), Colours::green) > 30,
                 qPrintable(label->objectName()));
    QVERIFY(pixelsNear(image, QRect(10, 72, 200, 50), Colours::blue) > 30);
    QCOMPARE(pixelsNear(image, QRect(10, 72, 200, 50), Colours::green), 0);

    // The move panel: yellow, with red arrows and the check mark in their labels.
    form_->Panel1->show();
    image = form_->grab().toImage();
    QCOMPARE(colourAt(image, 20, 20), Colours::yellow);
    QCOMPARE(colourAt(image, 460, 230), Colours::yellow);
    QCOMPARE(pixelsNear(image, form_->Label1->geometry(), Colours::green), 0);
    for (const GlyphLabel* label :
         {form_->Label9, form_->Label10, form_->Label11, form_->Label12, form_->Label13}) {
        const QRect glyph =
            label->glyphBox().translated(label->pos() + form_->Panel1->pos()).toAlignedRect();
        QVERIFY2(pixelsNear(image, glyph, Colours::red, 10) > 300, qPrintable(label->objectName()));
        // Solid red in the arrow's middle and at the check mark's corner.
        const QPoint solid = glyph.center() + (label == form_->Label13 ? QPoint(-6, 14) : QPoint());
        QCOMPARE(colourAt(image, solid.x(), solid.y()), Colours::red);
    }
    QCOMPARE(colourAt(image, form_->Label9->x() + 8 + 2, 8 + 2), Colours::yellow);

    // The viewer over both: lime with red text.
    form_->Memo2->setPlainText(u"О ПРОГРАММЕ\nЗУРО"_qs);
    form_->Memo2->show();
    image = form_->grab().toImage();
    QCOMPARE(colourAt(image, 200, 200), Colours::lime);
    QVERIFY(pixelsNear(image, QRect(8, 8, 200, 60), Colours::red) > 30);
    QCOMPARE(pixelsNear(image, QRect(8, 100, 440, 140), Colours::red), 0);
    QCOMPARE(colourAt(image, 0, 120), Colours::aqua);
}

QTEST_MAIN(EditorLayoutTest)
#include "editor_layout_test.moc"
