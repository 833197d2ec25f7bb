// The viewer of the about and help texts as a reader uses it: the keys scroll it, Escape
// closes it, each text reopens where it was left, a selection made with the keys is
// copied, and F1 over the help opens the manual's page.

#include "editor_test_support.h"

#include "Cp1251Text.h"
#include "TextAreas.h"
#include "ViewerTexts.h"
#include "temporary_folder.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

namespace {

// A text of numbered lines, far longer than the viewer shows, in Windows-1251 (ASCII).
std::string numberedLines(const char* name, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::string(name) + " " + std::to_string(i) + "\r\n";
    return text;
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Keys that type the text, one a character.
void typeKeys(const QString& text) {
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            QString(character), Qt::NoModifier);
}

// A manual as the help is written: a title, its contents (whose lines are the headings'
// own), then three sections of numbered paragraphs with exercises, far longer than the
// viewer shows. "ЯБЛОКО" stands in sections 1 and 3.
std::string manual() {
    QString text = u"СПРАВКА\n\nСОДЕРЖАНИЕ\n1. ПЕРВЫЙ\n2. ВТОРОЙ\n3. ТРЕТИЙ\n"_qs;
    const QStringList titles = {u"ПЕРВЫЙ"_qs, u"ВТОРОЙ"_qs, u"ТРЕТИЙ"_qs};
    for (int section = 1; section <= 3; ++section) {
        text += u"\n%1. %2\n"_qs.arg(section).arg(titles[section - 1]);
        for (int line = 1; line <= 40; ++line) {
            text += u"\nАбзац %1.%2"_qs.arg(section).arg(line);
            if (line == 20 && section != 2)
                text += u" ЯБЛОКО"_qs;
            if (line % 10 == 0)
                text += u"\n\nУпражнение %1.%2. Подумай."_qs.arg(section).arg(line / 10);
        }
        text += u"\n"_qs;
    }
    text.replace(u"\n"_qs, u"\r\n"_qs);
    return encodeCp1251(text);
}

} // namespace

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

class EditorViewerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<zuro::testing::TemporaryFolder>("zuro-viewer");
        zuro::testing::writeBytes(folder_->path() / "1.TXT", numberedLines("ABOUT", 200));
        zuro::testing::writeBytes(folder_->path() / "2.TXT", numberedLines("HELP", 300));
        earlierFolder_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder_->path().string()));
        QVERIFY(showEditor(editor_, true));
    }
    void cleanup() {
        const QStringList failures = editor_->errors.texts;
        editor_.reset();
        QDir::setCurrent(earlierFolder_);
        folder_.reset();
        QCOMPARE(failures, QStringList());
    }

    void showingTheTextGivesItTheFocus();
    void readingKeysScroll_data();
    void readingKeysScroll();
    void escapeClosesAsAClickDoes();
    void eachTextReopensWhereItWasLeft();
    void selectionMadeWithShiftIsCopied();
    void f1OverTheHelpOpensTheManualsPage();
    void aSectionsNumberAndEnterGoThere_data();
    void aSectionsNumberAndEnterGoThere();
    void findGoesRoundBothWays();
    void f1OpensTheManualAtTheSectionRead();
    void theSectionReadIsTheNumberItsHeadingGives_data();
    void theSectionReadIsTheNumberItsHeadingGives();

private:
    ViewerTextArea* viewer() const { return editor_->controls.viewer; }
    QScrollBar* bar() const { return viewer()->verticalScrollBar(); }
    // The top line of what the viewer shows.
    QString topLine() const { return viewer()->cursorForPosition(QPoint(0, 0)).block().text(); }
    void openManual() {
        zuro::testing::writeBytes(folder_->path() / "2.TXT", manual());
        openHelp();
    }
    void openHelp() {
        QTest::mouseClick(editor_->controls.helpLabel, Qt::LeftButton);
        QVERIFY(viewer()->isVisible());
    }

    std::unique_ptr<zuro::testing::TemporaryFolder> folder_;
    QString earlierFolder_;
    std::unique_ptr<TestEditor> editor_;
};

void EditorViewerTest::showingTheTextGivesItTheFocus() {
    openHelp();
    QCOMPARE(QApplication::focusWidget(), viewer());
    QCOMPARE(viewer()->toPlainText().section(u'\n', 0, 0), u"HELP 1"_qs);
}

// Each key from the middle of the text: where the view's first line goes.
void EditorViewerTest::readingKeysScroll_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("where"); // "-1", "+1", "-page", "+page", "top", "bottom"
    const Qt::KeyboardModifiers none;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "-1";
    QTest::newRow("Down") << int(Qt::Key_Down) << none << "+1";
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << "-page";
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << none << "+page";
    QTest::newRow("Home") << int(Qt::Key_Home) << none << "top";
    QTest::newRow("End") << int(Qt::Key_End) << none << "bottom";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << "top";
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << "bottom";
}

void EditorViewerTest::readingKeysScroll() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, where);
    openHelp();
    const int middle = bar()->maximum() / 2;
    QVERIFY(middle > 2 * bar()->pageStep()); // far from either end
    bar()->setValue(middle);
    ::key(Qt::Key(key), modifiers);
    // A page is the view's height, which may show part of one line more than the bar's
    // page step counts.
    const int page = bar()->pageStep();
    const QHash<QString, std::pair<int, int>> expected = {
        {u"-1"_qs, {middle - 1, middle - 1}},
        {u"+1"_qs, {middle + 1, middle + 1}},
        {u"-page"_qs, {middle - page - 1, middle - page}},
        {u"+page"_qs, {middle + page, middle + page + 1}},
        {u"top"_qs, {0, 0}},
        {u"bottom"_qs, {bar()->maximum(), bar()->maximum()}},
    };
    const auto [least, most] = expected.value(where);
    QVERIFY2(bar()->value() >= least && bar()->value() <= most,
             qPrintable(u"at %1, expected %2 to %3"_qs.arg(bar()->value()).arg(least).arg(most)));
    QVERIFY(viewer()->isVisible());
    QCOMPARE(editor_->controls.programText->text(), u"\n"_qs);
}

void EditorViewerTest::escapeClosesAsAClickDoes() {
    openHelp();
    key(Qt::Key_Escape);
    QVERIFY(!viewer()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor_->controls.programText); // as after a click
    // The labels take their keys again.
    QTest::keyClick(&editor_->window, Qt::Key_F1);
    QVERIFY(viewer()->isVisible());
}

void EditorViewerTest::eachTextReopensWhereItWasLeft() {
    openHelp();
    bar()->setValue(120);
    key(Qt::Key_Escape);
    QTest::mouseClick(editor_->controls.aboutLabel, Qt::LeftButton);
    QCOMPARE(viewer()->toPlainText().section(u'\n', 0, 0), u"ABOUT 1"_qs);
    QCOMPARE(bar()->value(), 0); // first opened: at the top
    key(Qt::Key_PageDown);
    const int aboutLeftAt = bar()->value();
    QVERIFY(aboutLeftAt > 0);
    QTest::mouseClick(viewer()->viewport(), Qt::LeftButton);

    openHelp();
    QCOMPARE(bar()->value(), 120);
    key(Qt::Key_Escape);
    QTest::mouseClick(editor_->controls.aboutLabel, Qt::LeftButton);
    QCOMPARE(bar()->value(), aboutLeftAt);
}

void EditorViewerTest::selectionMadeWithShiftIsCopied() {
    openHelp();
    key(Qt::Key_PageDown); // the selection starts at the top of what shows
    const QString top = viewer()->cursorForPosition(QPoint(0, 0)).block().text();
    const int topNumber = top.section(u' ', 1).toInt();
    QVERIFY(topNumber > 1);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             u"HELP %1\nHELP %2\n"_qs.arg(topNumber).arg(topNumber + 1));
    QVERIFY(viewer()->isVisible());
}

void EditorViewerTest::f1OverTheHelpOpensTheManualsPage() {
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(u"file"_qs, &desktop, "open");
    // Over the about text F1 does nothing: the label it stands for is covered.
    QTest::mouseClick(editor_->controls.aboutLabel, Qt::LeftButton);
    key(Qt::Key_F1);
    QCOMPARE(desktop.urls, QList<QUrl>());
    QCOMPARE(viewer()->toPlainText().section(u'\n', 0, 0), u"ABOUT 1"_qs);
    key(Qt::Key_Escape);

    openHelp();
    key(Qt::Key_F1);
    QDesktopServices::unsetUrlHandler(u"file"_qs);
    QCOMPARE(desktop.urls.size(), 1);
    // The page made at build time beside the programs.
    QCOMPARE(desktop.urls.first(),
             QUrl::fromLocalFile(QDir::cleanPath(QStringLiteral(ZURO_BUILD_DIR "/manual.html"))));
    QVERIFY(viewer()->isVisible());
}

// A section's number, or an exercise's, and Enter bring it to the top; the number shows in
// the corner while it is typed. Finding a section once took up to 299 PageDown presses.
void EditorViewerTest::aSectionsNumberAndEnterGoThere_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("top"); // the line then at the top; empty: where it was
    QTest::addColumn<QString>("note");
    QTest::newRow("a section, not its line in the contents") << "3"
                                                             << "3. ТРЕТИЙ"
                                                             << "";
    QTest::newRow("section 2") << "2"
                               << "2. ВТОРОЙ"
                               << "";
    QTest::newRow("an exercise") << "2.3"
                                 << "Упражнение 2.3. Подумай."
                                 << "";
    QTest::newRow("an exercise, with the keypad's comma") << "2,3"
                                                          << "Упражнение 2.3. Подумай."
                                                          << "";
    QTest::newRow("corrected with Backspace") << "13\b"
                                              << "1. ПЕРВЫЙ"
                                              << "";
    QTest::newRow("no such section") << "7"
                                     << ""
                                     << "НЕТ РАЗДЕЛА 7";
    QTest::newRow("no such exercise") << "1.9"
                                      << ""
                                      << "НЕТ РАЗДЕЛА 1.9";
}

void EditorViewerTest::aSectionsNumberAndEnterGoThere() {
    QFETCH(QString, typed);
    QFETCH(QString, top);
    QFETCH(QString, note);
    openManual();
    const QString before = topLine();
    auto* corner = viewer()->findChild<QLabel*>(u"ViewerNumber"_qs);
    QVERIFY(corner);
    for (const QChar character : typed) {
        if (character == u'\b')
            key(Qt::Key_Backspace);
        else
            typeKeys(character);
    }
    QVERIFY(corner->isVisible());
    QCOMPARE(corner->text(),
             u"РАЗДЕЛ "_qs +
                 typed.section(u'\b', 0, 0).chopped(typed.count(u'\b')).replace(u',', u'.'));
    key(Qt::Key_Return);
    QCOMPARE(topLine(), top.isEmpty() ? before : top);
    QCOMPARE(corner->isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(corner->text(), note);
    QVERIFY(viewer()->isVisible());
    QCOMPARE(editor_->controls.programText->text(), u"\n"_qs);
}

void EditorViewerTest::findGoesRoundBothWays() {
    openManual();
    const QString text = viewer()->toPlainText();
    const int first = static_cast<int>(text.indexOf(u"ЯБЛОКО"_qs));
    const int second = static_cast<int>(text.indexOf(u"ЯБЛОКО"_qs, first + 1));
    QVERIFY(first > 0 && second > first);
    auto* field = viewer()->findChild<QLineEdit*>(u"ViewerFind"_qs);
    QVERIFY(field);
    key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->isVisible());
    QCOMPARE(QApplication::focusWidget(), field);
    typeKeys(u"яблоко"_qs);
    const auto found = [&] { return viewer()->textCursor().selectionStart(); };
    key(Qt::Key_Return);
    QCOMPARE(found(), first);
    key(Qt::Key_F3);
    QCOMPARE(found(), second);
    key(Qt::Key_F3); // round from the top
    QCOMPARE(found(), first);
    key(Qt::Key_F3, Qt::ShiftModifier); // round from the end
    QCOMPARE(found(), second);
    QCOMPARE(viewer()->textCursor().selectedText(), u"ЯБЛОКО"_qs);

    // Escape closes the field first, and F3 still finds; then Escape closes the viewer.
    key(Qt::Key_Escape);
    QVERIFY(!field->isVisible());
    QVERIFY(viewer()->isVisible());
    QCOMPARE(QApplication::focusWidget(), viewer());
    key(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(found(), first);
    key(Qt::Key_Escape);
    QVERIFY(!viewer()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor_->controls.programText);
    QCOMPARE(editor_->controls.programText->text(), u"\n"_qs);
}

// F1 once opened the page at its top whatever was being read.
void EditorViewerTest::f1OpensTheManualAtTheSectionRead() {
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(u"file"_qs, &desktop, "open");
    openManual();
    key(Qt::Key_F1); // before the first section: the page's top
    typeKeys(u"2.3"_qs);
    key(Qt::Key_Return);
    key(Qt::Key_F1); // an exercise of section 2
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    const QString read = topLine();
    key(Qt::Key_F1);
    QDesktopServices::unsetUrlHandler(u"file"_qs);
    QCOMPARE(desktop.urls.size(), 3);
    QCOMPARE(desktop.urls[0].fragment(), QString());
    QCOMPARE(desktop.urls[1].fragment(), u"section-2"_qs);
    QCOMPARE(desktop.urls[2].fragment(),
             u"section-%1"_qs.arg(read.section(u'.', 0, 0).section(u' ', -1)));
    QCOMPARE(desktop.urls[2].adjusted(QUrl::RemoveFragment), desktop.urls[0]);
}

// Sections that do not run 1, 2, 3...: the page's anchors carry the headings' numbers.
void EditorViewerTest::theSectionReadIsTheNumberItsHeadingGives_data() {
    QTest::addColumn<QString>("before"); // the text before the place read
    QTest::addColumn<int>("section");
    const QString contents = u"СОДЕРЖАНИЕ\n2. ВТОРОЙ\n5. ПЯТЫЙ\n"_qs;
    QTest::newRow("contents") << contents << 0;
    QTest::newRow("first") << contents + u"\n2. ВТОРОЙ\n\nАбзац"_qs << 2;
    QTest::newRow("after a gap") << contents + u"\n2. ВТОРОЙ\n\nАбзац\n\n5. ПЯТЫЙ\n\nАбзац"_qs << 5;
    QTest::newRow("two digits") << u"\n12. ДВЕНАДЦАТЫЙ\n\nАбзац"_qs << 12;
}

void EditorViewerTest::theSectionReadIsTheNumberItsHeadingGives() {
    QFETCH(QString, before);
    QFETCH(int, section);
    const QString text = before + u"\n\n5. ПЯТЫЙ\n\n9. ДЕВЯТЫЙ\n"_qs;
    QCOMPARE(manualSectionAt(text, before.size() - 1), section);
}

QTEST_MAIN(EditorViewerTest)
#include "editor_viewer_test.moc"
