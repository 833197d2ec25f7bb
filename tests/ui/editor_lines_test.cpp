// The editor's lines as a run reads them: wrapped parts counted as lines of their own,
// laid out exactly as the text area lays them out, also where it has not drawn them.

#include "editor_test_support.h"

#include "DisplayedLines.h"
#include "TextAreas.h"
#include "cp1251.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <numeric>

namespace {

using Lines = std::vector<std::string>;

// The ranges of the lines the area itself laid out for a block, or none when it has not
// laid the block out.
std::vector<TextRange> areaLayout(const QTextBlock& block) {
    std::vector<TextRange> parts;
    const QTextLayout* layout = block.layout();
    // A block the area has not laid out has a line count of 0, so the result stays empty. A laid
    // out block has at least one line, even without text, so the two cases cannot be confused.
    for (int i = 0; i < layout->lineCount(); ++i)
        parts.push_back({layout->lineAt(i).textStart(), layout->lineAt(i).textLength()});
    return parts;
}

// The same count gives the same text on each run, so wrap points are repeatable.
QString words(int count) {
    static const QStringList vocabulary = {u"ЗАГ"_qs,     u"программа"_qs, u"a"_qs,
                                           u"ПСТ"_qs,     u"Привет,"_qs,   u"мир!"_qs,
                                           u"WWWWWWW"_qs, u"ил"_qs,        u"№12"_qs};
    QStringList chosen;
    // The index grows by 7, and by one more at every third word: 0, 7, 5, 4, 2 and so on, which
    // makes words(5) "ЗАГ ил мир! Привет, a". The extra step makes the sequence repeat after 27
    // words rather than after 9.
    for (int i = 0; i < count; ++i)
        chosen << vocabulary[(i * 7 + i / 3) % vocabulary.size()];
    return chosen.join(u' ');
}

} // namespace

class EditorLinesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(showEditor(editor_)); }
    void cleanup() { editor_.reset(); }

    void linesOfShortTexts_data();
    void linesOfShortTexts();
    void agreesWithTheAreasOwnLayout_data();
    void agreesWithTheAreasOwnLayout();
    void shortcutForLinesThatFitAgreesWithLayout_data();
    void shortcutForLinesThatFitAgreesWithLayout();
    void longLineIsSplitWhereTheAreaWrapsIt();
    void linesNeverShownAreExact();
    void hiddenWindowReadsTheLinesItWillShow();

private:
    // Replaces the whole text and reads the lines at once, with no painting in between, so the
    // result cannot depend on what the area has drawn.
    Lines linesOf(const QString& text) {
        editor_->controls.programText->setPlainText(text);
        return editor_->window.editorLines();
    }

    std::unique_ptr<TestEditor> editor_;
};

void EditorLinesTest::linesOfShortTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Lines>("lines");
    // No text at all gives no line, while a single break gives one empty line.
    QTest::newRow("empty text: no line") << QString() << Lines{};
    QTest::newRow("one break: one empty line") << u"\n"_qs << Lines{""};
    QTest::newRow("no final break") << u"ab\ncd"_qs << Lines{"ab", "cd"};
    QTest::newRow("final break not a line") << u"ab\n"_qs << Lines{"ab"};
    // Just the last break is left out; the empty line before it counts.
    QTest::newRow("empty line before the final break") << u"ab\n\n"_qs << Lines{"ab", ""};
    QTest::newRow("empty lines inside") << u"\n\nx"_qs << Lines{"", "", "x"};
    QTest::newRow("Windows-1251 bytes")
        << u"ЗАГ №5\nПСТ Ёж «1»"_qs
        << Lines{zuro::utf8ToCp1251("ЗАГ №5"), zuro::utf8ToCp1251("ПСТ Ёж «1»")};
    // U+0098 and U+00A0 must come out as the single bytes of the same value, neither replaced nor
    // turned into an ordinary space.
    QTest::newRow("byte 0x98 and a no-break space")
        << (QString(QChar(0x98)) + QChar(0xA0)) << Lines{"\x98\xA0"};
}

void EditorLinesTest::linesOfShortTexts() {
    QFETCH(QString, text);
    QFETCH(Lines, lines);
    QCOMPARE(linesOf(text), lines);
}

void EditorLinesTest::agreesWithTheAreasOwnLayout_data() {
    QTest::addColumn<QString>("line");
    // States whether the row is meant to wrap, so that a change of font or width cannot quietly
    // turn a wrapping case into one that fits.
    QTest::addColumn<bool>("wraps");
    QTest::newRow("long line of words") << words(40) << true;
    // With no place to break between words, the long word has to be split inside.
    QTest::newRow("a word longer than the area")
        << (u"ПСТ "_qs + QString(60, u'Ж') + u" конец"_qs) << true;
    QTest::newRow("runs of spaces at the wrap points")
        << (words(5) + QString(30, u' ') + words(6) + QString(45, u' ') + u"x"_qs) << true;
    // Blanks at the end hang past the edge and open no new line, so none of the shifted copies may
    // wrap.
    QTest::newRow("trailing spaces past the width do not wrap")
        << (words(7) + QString(80, u' ')) << false;
    QTest::newRow("tabs") << (u"ПСТ\tа\t\tб\t"_qs + words(20)) << true;
    QTest::newRow("soft hyphens and no-break spaces")
        << (u"раз\u00ADдва\u00ADтри\u00A0четыре "_qs.repeated(8)) << true;
    QTest::newRow("punctuation of Windows-1251")
        << u"„…†‡€‰‹›‘’“”•–—™©«»°±µ¶·§¦¤¬® "_qs.repeated(4) << true;
}

void EditorLinesTest::agreesWithTheAreasOwnLayout() {
    QFETCH(QString, line);
    QFETCH(bool, wraps);
    // Several copies, each shifted by a few characters, so that the wrap points differ.
    QStringList text;
    // The copies start at characters 0, 3, 6 and 9 of the line.
    for (int i = 0; i < 4; ++i)
        text << line.mid(i * 3);
    editor_->controls.programText->setPlainText(text.join(u'\n'));
    editor_->window.grab(); // the area lays out the blocks it paints

    // Made after the text and the drawing are in place, and used for all four copies.
    const LineWrapper wrapper(*editor_->controls.programText);
    int compared = 0;
    int wrapped = 0;
    for (QTextBlock block = editor_->controls.programText->document()->firstBlock();
         block.isValid(); block = block.next()) {
        const std::vector<TextRange> own = areaLayout(block);
        // Nothing to compare with where the area has no layout of its own.
        if (own.empty())
            continue;
        // The wrapper gets the bare text and must find the same starts and lengths as the area
        // did.
        QCOMPARE(wrapper.wrap(block.text()), own);
        ++compared;
        wrapped += own.size() > 1;
    }
    // Without this the test would pass if each block had been skipped above.
    QVERIFY(compared > 0);
    QCOMPARE(wrapped > 0, wraps);
}

void EditorLinesTest::shortcutForLinesThatFitAgreesWithLayout_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("kerning");
    // The same patterns run with kerning off and on, since kerning changes the width of a line
    // without changing its letters.
    for (const bool kerning : {false, true}) {
        const QByteArray font = kerning ? "kerning font: " : "editor's font: ";
        QTest::newRow(font + "program line") << u"ЗАГ 21 "_qs << QString() << kerning;
        QTest::newRow(font + "wide letters") << u"ЖШЩЮWM"_qs << QString() << kerning;
        QTest::newRow(font + "narrow letters") << u"il.,'"_qs << QString() << kerning;
        QTest::newRow(font + "kerning pairs") << u"AVAWAYTo.Ту"_qs << QString() << kerning;
        QTest::newRow(font + "pairs kerned apart") << u"r’"_qs << QString() << kerning;
        QTest::newRow(font + "spaces") << u"a   "_qs << QString() << kerning;
        QTest::newRow(font + "one long word") << u"ф"_qs << QString() << kerning;
        QTest::newRow(font + "symbols of Windows-1251") << u"€‰™№…—"_qs << QString() << kerning;
        // The last glyph's ink reaches past its advance, and past the width.
        for (const QString& ending : {u"к"_qs, u"f"_qs, u"У"_qs})
            for (const QString& filler : {u"i"_qs, u"."_qs, u"ш"_qs})
                QTest::newRow(font + filler.toUtf8() + "... ending in " + ending.toUtf8())
                    << filler << ending << kerning;
    }
}

void EditorLinesTest::shortcutForLinesThatFitAgreesWithLayout() {
    // Lines of every length around the area's width: those that just fit, just overflow
    // and overflow only by their last glyph or their trailing blanks.
    QFETCH(QString, pattern);
    QFETCH(QString, ending);
    QFETCH(bool, kerning);
    QFont font = editor_->controls.programText->font();
    font.setKerning(kerning);
    // Set before the wrapper is made, so that both work with the same font.
    editor_->controls.programText->setFont(font);
    const LineWrapper wrapper(*editor_->controls.programText);
    // Long enough for the loop below even when the pattern is a single character: 200 characters
    // against the 160 needed.
    const QString long_ = pattern.repeated(200);
    int fitting = 0;
    for (int length = 1; length <= 160; ++length) {
        // The ending is added after the cut, so it is the last glyph at each length.
        const QString line = long_.left(length) + ending;
        // The full layout is the reference, and wrap() has to give the same ranges whether or not
        // the line fits.
        const std::vector<TextRange> parts = wrapper.layOut(line);
        QCOMPARE(wrapper.wrap(line), parts);
        fitting += parts.size() == 1;
    }
    // The lengths must lie on both sides of the area's width: one that fits and one that wraps, or
    // the limit between them was not tried.
    QVERIFY(fitting > 0 && fitting < 160);
}

void EditorLinesTest::longLineIsSplitWhereTheAreaWrapsIt() {
    const QString line = words(30);
    const QByteArray expected = QByteArray::fromStdString(zuro::utf8ToCp1251(line.toStdString()));
    // The lines are read before the drawing below makes the area lay out the block, so the two
    // results come about separately.
    const Lines lines = linesOf(u"ЗАГ 1\n"_qs + line + u"\nВЫВ"_qs);
    editor_->window.grab();

    const QTextBlock block = editor_->controls.programText->document()->findBlockByNumber(1);
    const int parts = block.layout()->lineCount();
    // Three parts give at least one that has a soft break on both sides.
    QVERIFY(parts >= 3);
    // The two lines around the long one take one entry each, so 3 parts would make 5 lines.
    QCOMPARE(int(lines.size()), parts + 2);
    QCOMPARE(lines.front(), zuro::utf8ToCp1251("ЗАГ 1"));
    QCOMPARE(lines.back(), zuro::utf8ToCp1251("ВЫВ"));
    // The parts are the line's text in order, nothing lost or added at the soft breaks.
    const std::string joined = std::accumulate(lines.begin() + 1, lines.end() - 1, std::string());
    QCOMPARE(QByteArray::fromStdString(joined), expected);
    for (int i = 0; i < parts; ++i) {
        const QTextLine shown = block.layout()->lineAt(i);
        // The first entry is the line before, so part 0 of the block is entry 1.
        QCOMPARE(lines[1 + i],
                 zuro::utf8ToCp1251(line.mid(shown.textStart(), shown.textLength()).toStdString()));
    }
}

void EditorLinesTest::linesNeverShownAreExact() {
    // Wrap every block while the area has laid out only the first and last ones, then
    // bring the middle into view, so the area lays it out too, and compare.
    QStringList text;
    // From 3 to 39 words, with up to 4 characters cut from the start. Block 41, for example, is
    // words(7) without its first character.
    for (int i = 0; i < 3000; ++i)
        text << words(3 + i % 37).mid(i % 5);
    const Lines lines = linesOf(text.join(u'\n'));
    const LineWrapper wrapper(*editor_->controls.programText);
    std::vector<std::vector<TextRange>> wrapped;
    Lines flattened;
    for (const QString& line : text) {
        wrapped.push_back(wrapper.wrap(line));
        for (const TextRange& part : wrapped.back())
            flattened.push_back(
                zuro::utf8ToCp1251(line.mid(part.start, part.length).toStdString()));
    }
    // The editor's lines must be the wrapped parts of all blocks, one after the other.
    QCOMPARE(lines, flattened);

    const QTextBlock middle = editor_->controls.programText->document()->findBlockByNumber(1500);
    // The area has not laid out this block, so reading the lines did not make it do so, and the
    // ranges kept in wrapped owe nothing to the area.
    QCOMPARE(middle.layout()->lineCount(), 0);
    // The caret goes to the block, the view is centred on the caret, and the drawing then lays out
    // what is in view. The order matters, because centring follows the caret.
    editor_->controls.programText->setTextCursor(QTextCursor(middle));
    editor_->controls.programText->centerCursor();
    editor_->window.grab();
    int compared = 0;
    // Walks up from the middle, and the next loop down from it, until a block without a layout
    // marks the end of what was drawn. No line contains a break, so block numbers are also indexes
    // into wrapped.
    for (QTextBlock block = middle.previous(); block.isValid() && !areaLayout(block).empty();
         block = block.previous()) {
        QCOMPARE(wrapped[block.blockNumber()], areaLayout(block));
        ++compared;
    }
    for (QTextBlock block = middle; block.isValid() && !areaLayout(block).empty();
         block = block.next()) {
        QCOMPARE(wrapped[block.blockNumber()], areaLayout(block));
        ++compared;
    }
    QVERIFY(compared >= 3);
    // The lines stay the same now that the area has laid out more blocks.
    QCOMPARE(editor_->window.editorLines(), lines);
}

void EditorLinesTest::hiddenWindowReadsTheLinesItWillShow() {
    // Declared before the window that is given it, so it is destroyed after that window.
    RecordingErrorBox errors;
    EditorWindow hidden(errors);
    const QString text = words(25) + u"\n"_qs + words(50);
    EditorControls(hidden).programText->setPlainText(text);
    // Read while the window has never been shown, so nothing has been painted yet.
    const Lines beforeShowing = hidden.editorLines();
    hidden.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    // The text has two paragraphs, so more than two lines means that at least one was wrapped
    // while hidden.
    QVERIFY(beforeShowing.size() > 2);
    QCOMPARE(beforeShowing, hidden.editorLines());
    // The shown editor of the fixture, given the same text, must agree as well.
    QCOMPARE(beforeShowing, linesOf(text));
}

QTEST_MAIN(EditorLinesTest)
#include "editor_lines_test.moc"
