// The viewer of the about and help texts as a reader uses it: the keys scroll it, Escape
// closes it, each text reopens where it was left, a selection made with the keys is
// copied, and F1 over the help opens the manual's page.

#include "editor_test_support.h"

#include "TextAreas.h"
#include "temporary_folder.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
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

private:
    ViewerTextArea* viewer() const { return editor_->controls.viewer; }
    QScrollBar* bar() const { return viewer()->verticalScrollBar(); }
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

QTEST_MAIN(EditorViewerTest)
#include "editor_viewer_test.moc"
