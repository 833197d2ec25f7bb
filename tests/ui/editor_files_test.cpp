// Program files through "ОТКРЫТЬ" and "СОХРАНИТЬ", the file given at start, the system's
// dialogs, and the viewer texts.

#include "editor_test_support.h"

#include "FileDialogs.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "ViewerTexts.h"
#include "cp1251.h"
#include "error.h"
#include "program_file.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file is opened without QIODevice::Text, so the bytes reach the disk exactly as given; the
// line break rows depend on that. WriteOnly also empties a file that already exists. The helper
// returns void because a failing QVERIFY or QCOMPARE leaves with a bare return.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as "(missing)" and not as an empty array, so a save that
// wrote nothing cannot pass for the rows that expect an empty file.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void click(QWidget* label) {
    QTest::mouseClick(label, Qt::LeftButton);
}

// Lets expected bytes be written as readable UTF-8 text. The argument ends at its first NUL, so
// the row with a NUL inside builds its bytes with an explicit length instead.
QByteArray cp1251(const char* utf8) {
    return QByteArray::fromStdString(zuro::utf8ToCp1251(utf8));
}

// Types the name into the dialog's name field in the file's folder and confirms, as the
// user would (selectFile() leaves the field alone while it has the focus).
void choose(QFileDialog* dialog, const QString& file) {
    // The field is found by the object name it has in Qt's own widget dialog; a native dialog
    // would have no such child.
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
    QVERIFY(name);
    // The folder is set first, because the bare name typed next is resolved against the dialog's
    // current directory.
    dialog->setDirectory(QFileInfo(file).absolutePath());
    name->setText(QFileInfo(file).fileName());
    // QFileDialog makes accept() protected while QDialog has it public. The cast only gets past
    // the access check: the call is virtual, so QFileDialog's own handling of the name still runs.
    static_cast<QDialog*>(dialog)->accept(); // as the OK button does
}

// Accepts the modal file dialog that is about to open, with the given file chosen, after
// recording what it started from.
struct DialogAnswer {
    // Empty when the dialog opened with nothing selected.
    QString startFile;
    QString startFilter;
};
// Call this before execute(), which blocks: the zero timer fires inside the dialog's own event
// loop, when the dialog is already the active modal widget. The choice is copied, but the pointer
// is kept, so the answer must live until the timer has run.
void acceptNextDialog(const QString& choice, DialogAnswer* seen) {
    QTimer::singleShot(0, [choice, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Read before choose(), which overwrites the name field and with it the selection.
        const QStringList selected = dialog->selectedFiles();
        seen->startFile = selected.isEmpty() ? QString() : selected.first();
        seen->startFilter = dialog->selectedNameFilter();
        choose(dialog, choice);
    });
}

} // namespace

// Drives a real editor window by clicks on its labels and compares the files in a temporary folder
// byte for byte. In most tests scripted dialogs supply the paths; two tests run SystemFileDialog
// itself. Qt Test calls init() and cleanup() around each data row, so no row sees the files, texts
// or error messages of another.
class EditorFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openingShowsTheFileAndSavingWritesCrLf_data();
    void openingShowsTheFileAndSavingWritesCrLf();
    void savingWritesTheTextAsShown_data();
    void savingWritesTheTextAsShown();
    void savingAlwaysAppendsTheSuffix_data();
    void savingAlwaysAppendsTheSuffix();
    void cancelledDialogsChangeNothing();
    void failuresGoToTheErrorBox_data();
    void failuresGoToTheErrorBox();
    void fileGivenAtStartOpensLikeTheCommand();
    void systemDialogsAreSetUpForProgramFiles();
    void systemDialogRemembersAndChangesTheCurrentDirectory();
    void viewerTextsAreLookedUpInOrder_data();
    void viewerTextsAreLookedUpInOrder();
    void viewerShowsTheTextFromTheCurrentDirectory_data();
    void viewerShowsTheTextFromTheCurrentDirectory();

private:
    // Only joins the names: nothing is created or checked. Usable between init() and cleanup(),
    // while the folder exists.
    QString path(const QString& name) const { return folder_->filePath(name); }

    // The window is given pointers to both scripted dialogs. They are declared before editor_, so
    // they are destroyed after it.
    ScriptedDialog open_;
    ScriptedDialog save_;
    // Held by pointer so that each row can get a new folder; resetting it deletes the folder with
    // all its contents.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TestEditor> editor_;
    QString startDirectory_;
};

// New scripted dialogs also drop answers left unused and the count of showings. The dialogs are
// handed over last, because the window exists only once showEditor() has filled editor_.
void EditorFilesTest::init() {
    open_ = ScriptedDialog();
    save_ = ScriptedDialog();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    startDirectory_ = QDir::currentPath();
    QVERIFY(showEditor(editor_));
    editor_->window.setFileDialogs(&open_, &save_);
}

// The order matters: the window goes first, then the process leaves the temporary folder, and only
// then is the folder deleted. Deleted earlier, it could still be the current directory, and the
// next init() would record a path that is gone.
void EditorFilesTest::cleanup() {
    editor_.reset();
    QDir::setCurrent(startDirectory_);
    folder_.reset();
}

// Each row gives the bytes opened, the text shown and the bytes saved again. CR LF, a lone LF and
// a lone CR each show as one break, and each break is saved as CR LF, so only files already in
// that form come back unchanged.
void EditorFilesTest::openingShowsTheFileAndSavingWritesCrLf_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << u"ab\ncd\n"_qs
                           << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("LF only") << QByteArray("ab\ncd") << u"ab\ncd"_qs << QByteArray("ab\r\ncd");
    QTest::newRow("lone CR") << QByteArray("ab\rcd\r") << u"ab\ncd\n"_qs
                             << QByteArray("ab\r\ncd\r\n");
    // Only CR followed by LF is a pair. Here LF ends the first line and CR an empty second one, so
    // two CR LF pairs are saved.
    QTest::newRow("LF then CR is two breaks")
        << QByteArray("ab\n\rcd") << u"ab\n\ncd"_qs << QByteArray("ab\r\n\r\ncd");
    // The length carries the bytes past the NUL: ten characters and the literal's own closing NUL
    // make 11. What follows the first NUL is not shown, and saving does not bring it back.
    QTest::newRow("NUL ends the text")
        << QByteArray("ab\r\nc\0d\r\ne", 11) << u"ab\nc"_qs << QByteArray("ab\r\nc");
    QTest::newRow("empty file") << QByteArray() << QString() << QByteArray();
    QTest::newRow("Windows-1251 letters")
        << cp1251("ЗАГ №1\r\nПСТ Ёж") << u"ЗАГ №1\nПСТ Ёж"_qs << cp1251("ЗАГ №1\r\nПСТ Ёж");
    // Every byte but NUL and the breaks survives, 0x98 as U+0098 and 0xA0 as a no-break
    // space; controls and the soft hyphen too.
    QByteArray everyByte;
    QString everyCharacter;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end. Without NUL, LF and CR, 253 bytes remain, and the same array serves as the input and
    // the expected output.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\n' || byte == '\r')
            continue;
        everyByte += char(byte);
        everyCharacter += QChar(char16_t(zuro::cp1251ToUnicode(static_cast<unsigned char>(byte))));
    }
    QTest::newRow("every other byte") << everyByte << everyCharacter << everyByte;
}

void EditorFilesTest::openingShowsTheFileAndSavingWritesCrLf() {
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QFETCH(QByteArray, saved);
    writeBytes(path(u"in.ZUR"_qs), file);
    open_.answers = {path(u"in.ZUR"_qs)};
    // The answer has no suffix, yet out.ZUR is read below, since saving adds it. A name different
    // from the input's keeps the original file from being mistaken for the saved one.
    save_.answers = {path(u"out"_qs)};
    click(editor_->controls.openLabel);
    // Qt's toPlainText() turns no-break spaces into ordinary ones, so a lost 0xA0 would be noticed
    // only through text().
    QCOMPARE(editor_->controls.programText->text(), shown);
    click(editor_->controls.saveLabel);
    QCOMPARE(readBytes(path(u"out.ZUR"_qs)), saved);
    QCOMPARE(editor_->errors.texts, QStringList());
}

void EditorFilesTest::savingWritesTheTextAsShown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("empty editor: empty file") << QString() << QByteArray();
    // For this row the test leaves the editor untouched and checks that it starts with this single
    // break.
    QTest::newRow("initial text: one break") << u"\n"_qs << QByteArray("\r\n");
    QTest::newRow("final break written") << u"ВЫВ\n"_qs << cp1251("ВЫВ\r\n");
    QTest::newRow("no break added") << u"ЗАГ 2\nВЫВ"_qs << cp1251("ЗАГ 2\r\nВЫВ");
    // The line has 4 + 40 × 6 = 244 characters and no break of its own, so any CR LF in the file
    // would have come from wrapping on the screen.
    QTest::newRow("soft wrap breaks not written") << QString(u"ПСТ "_qs + u"слово "_qs.repeated(40))
                                                  << cp1251("ПСТ ") + cp1251("слово ").repeated(40);
    QTest::newRow("no-break space and 0x98 kept")
        << (QString(QChar(0xA0)) + QChar(0x98)) << QByteArray("\xA0\x98");
}

void EditorFilesTest::savingWritesTheTextAsShown() {
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);
    if (text == u"\n"_qs)
        QCOMPARE(editor_->controls.programText->text(), text); // what the editor starts with
    else
        editor_->controls.programText->setPlainText(text);
    save_.answers = {path(u"out"_qs)};
    click(editor_->controls.saveLabel);
    QCOMPARE(readBytes(path(u"out.ZUR"_qs)), saved);
}

void EditorFilesTest::savingAlwaysAppendsTheSuffix_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << u"test"_qs << u"test.ZUR"_qs;
    QTest::newRow("name with the suffix") << u"test.ZUR"_qs << u"test.ZUR.ZUR"_qs;
    QTest::newRow("other suffix") << u"notes.txt"_qs << u"notes.txt.ZUR"_qs;
}

// For "test" the written file is test.ZUR itself, so the second writeBytes() replaces "old" and
// the last check is skipped. For "test.ZUR" the text goes to test.ZUR.ZUR, and test.ZUR must still
// hold "old".
void EditorFilesTest::savingAlwaysAppendsTheSuffix() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    writeBytes(path(u"test.ZUR"_qs), "old");
    writeBytes(path(written), "replaced without asking");
    editor_->controls.programText->setPlainText(u"НОН"_qs);
    save_.answers = {path(chosen)};
    click(editor_->controls.saveLabel);
    QCOMPARE(readBytes(path(written)), cp1251("НОН"));
    if (written != u"test.ZUR"_qs)
        QCOMPARE(readBytes(path(u"test.ZUR"_qs)), QByteArray("old"));
}

void EditorFilesTest::cancelledDialogsChangeNothing() {
    // With the current directory here, a file saved by mistake under a relative name would show up
    // in the listing below.
    QDir::setCurrent(folder_->path());
    editor_->controls.programText->setPlainText(u"ЗАГ 1"_qs);
    click(editor_->controls.openLabel);
    click(editor_->controls.saveLabel);
    QCOMPARE(open_.showings, 1);
    QCOMPARE(save_.showings, 1);
    QCOMPARE(editor_->controls.programText->text(), u"ЗАГ 1"_qs);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    QCOMPARE(editor_->errors.texts, QStringList());
}

// The %1 stands for the temporary folder, whose path is known only when the test runs.
void EditorFilesTest::failuresGoToTheErrorBox_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    QTest::newRow("open a missing file")
        << u"open"_qs << u"missing.ZUR"_qs
        << u"Cannot open file \"%1/missing.ZUR\". No such file or directory."_qs;
    QTest::newRow("open a folder")
        << u"open"_qs << u"folder"_qs << u"Cannot open file \"%1/folder\". Is a directory."_qs;
    QTest::newRow("open a file too large for the editor")
        << u"open"_qs << u"huge.ZUR"_qs << u"Text exceeds memo capacity."_qs;
    // Reading them would wait for whatever holds their other end, and the window with it.
    QTest::newRow("open a named pipe with a writer")
        << u"open"_qs << u"pipe.ZUR"_qs
        << u"Cannot open file \"%1/pipe.ZUR\". The name is not a regular file."_qs;
    QTest::newRow("open a device")
        << u"open"_qs << u"device.ZUR"_qs
        << u"Cannot open file \"%1/device.ZUR\". The name is not a regular file."_qs;
    QTest::newRow("open a link to a missing file")
        << u"open"_qs << u"dangling.ZUR"_qs
        << u"Cannot open file \"%1/dangling.ZUR\". The name is a link to a missing file."_qs;
    QTest::newRow("save into a missing folder")
        << u"save"_qs << u"nowhere/x"_qs
        << u"Cannot create file \"%1/nowhere/x.ZUR\". No such file or directory."_qs;
    // The suffix is added before the file is created, so it is the directory folder.ZUR that
    // stands in the way, not folder.
    QTest::newRow("save over a folder")
        << u"save"_qs << u"folder"_qs
        << u"Cannot create file \"%1/folder.ZUR\". Is a directory."_qs;
}

// Every row gets the full set of obstacles, whichever one it uses. The command picks both the
// scripted dialog and the label to click.
void EditorFilesTest::failuresGoToTheErrorBox() {
    QFETCH(QString, command);
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    QVERIFY(QDir(folder_->path()).mkdir(u"folder"_qs));
    QVERIFY(QDir(folder_->path()).mkdir(u"folder.ZUR"_qs));
    QFile huge(path(u"huge.ZUR"_qs));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // One byte over the capacity, so the size alone must cause the refusal.
    QVERIFY(huge.resize(qint64(zuro::kEditorCapacity) + 1)); // sparse: costs no disk
    huge.close();
    // Opening the pipe with O_RDWR below returns at once on Linux, while opening it for writing
    // alone would block until a reader came.
    QCOMPARE(::mkfifo(QFile::encodeName(path(u"pipe.ZUR"_qs)).constData(), 0644), 0);
    // Both ends held open here: a read of the pipe would never end.
    const int pipeHolder = ::open(QFile::encodeName(path(u"pipe.ZUR"_qs)).constData(), O_RDWR);
    QVERIFY(pipeHolder >= 0);
    // On Unix QFile::link() makes a symbolic link, so the name resolves to a device whose reads
    // never reach an end.
    QVERIFY(QFile::link(u"/dev/zero"_qs, path(u"device.ZUR"_qs)));
    // The target gone.ZUR is never created.
    QVERIFY(QFile::link(path(u"gone.ZUR"_qs), path(u"dangling.ZUR"_qs)));

    editor_->controls.programText->setPlainText(u"ЗАГ 7\nВЫВ"_qs);
    (command == u"open"_qs ? open_ : save_).answers = {path(chosen)};
    click(command == u"open"_qs ? editor_->controls.openLabel : editor_->controls.saveLabel);
    // Comparing the whole list also proves that the failure was reported exactly once.
    QCOMPARE(editor_->errors.texts, QStringList{message.replace(u"%1"_qs, folder_->path())});
    ::close(pipeHolder);
    QCOMPARE(editor_->controls.programText->text(), u"ЗАГ 7\nВЫВ"_qs);
    // A failed save must not create the missing folder on its way.
    QVERIFY(!QFile::exists(path(u"nowhere"_qs)));
}

void EditorFilesTest::fileGivenAtStartOpensLikeTheCommand() {
    writeBytes(path(u"start.ZUR"_qs), cp1251("ПСТ Привет\r\n"));
    editor_->window.openProgramFile(path(u"start.ZUR"_qs));
    QCOMPARE(editor_->controls.programText->text(), u"ПСТ Привет\n"_qs);
    // The final break closes the only line and does not start an empty second one.
    QCOMPARE(editor_->window.editorLines(),
             std::vector<std::string>{zuro::utf8ToCp1251("ПСТ Привет")});

    editor_->window.openProgramFile(path(u"gone.ZUR"_qs));
    QCOMPARE(editor_->errors.texts,
             QStringList{u"Cannot open file \"%1\". No such file or directory."_qs.arg(
                 path(u"gone.ZUR"_qs))});
    // A failed open leaves the text of the file opened before.
    QCOMPARE(editor_->controls.programText->text(), u"ПСТ Привет\n"_qs);
}

void EditorFilesTest::systemDialogsAreSetUpForProgramFiles() {
    for (const auto kind : {SystemFileDialog::Kind::Open, SystemFileDialog::Kind::Save}) {
        SystemFileDialog systemDialog(kind, &editor_->window);
        QFileDialog& dialog = systemDialog.dialog();
        QCOMPARE(dialog.parent(), &editor_->window);
        QCOMPARE(dialog.acceptMode(), kind == SystemFileDialog::Kind::Open
                                          ? QFileDialog::AcceptOpen
                                          : QFileDialog::AcceptSave);
        // Opening allows any name as well, so a missing file can be chosen and its failure reaches
        // the error box.
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog.nameFilters(),
                 QStringList({u"ФАЙЛЫ ЗУРО (*.ZUR)"_qs, u"ВСЕ ФАИЛЫ (*)"_qs}));
        QCOMPARE(dialog.selectedNameFilter(), u"ФАЙЛЫ ЗУРО"_qs); // only the names show
        QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        // The dialog adds no suffix of its own; the window appends .ZUR to whatever name comes
        // back. A default suffix here would double it even for a plain name.
        QCOMPARE(dialog.defaultSuffix(), QString());
        // No title of its own: the toolkit's.
        QCOMPARE(dialog.windowTitle(),
                 kind == SystemFileDialog::Kind::Open ? u"Open"_qs : u"Save As"_qs);
        QVERIFY(&systemDialog.dialog() == &dialog); // one dialog for the window's life
    }
}

// One SystemFileDialog is executed four times, as the choice, the filter and the folder must carry
// over from one showing to the next.
void EditorFilesTest::systemDialogRemembersAndChangesTheCurrentDirectory() {
    QVERIFY(QDir(folder_->path()).mkdir(u"elsewhere"_qs));
    QDir::setCurrent(folder_->path());
    SystemFileDialog systemDialog(SystemFileDialog::Kind::Save, &editor_->window);
    DialogAnswer first;
    DialogAnswer second;

    // A name that does not exist yet, in another folder, under the second filter.
    const QString chosen = path(u"elsewhere/new.ZUR"_qs);
    // Capturing by reference works because execute() does not return before the dialog closes.
    // This first answer is written out by hand to switch the filter and to record the starting
    // folder, which is what startFile holds here.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        first.startFilter = dialog->selectedNameFilter();
        first.startFile = dialog->directory().absolutePath();
        dialog->selectNameFilter(u"ВСЕ ФАИЛЫ (*)"_qs);
        choose(dialog, chosen);
    });
    QCOMPARE(systemDialog.execute().value_or(u"(cancelled)"_qs), chosen);
    QCOMPARE(first.startFile, folder_->path());
    QCOMPARE(first.startFilter, u"ФАЙЛЫ ЗУРО"_qs);
    // Accepting a file makes its folder the process's current directory; the next choice moves it
    // back.
    QCOMPARE(QDir::currentPath(), path(u"elsewhere"_qs));

    acceptNextDialog(path(u"last.ZUR"_qs), &second);
    QCOMPARE(systemDialog.execute().value_or(u"(cancelled)"_qs), path(u"last.ZUR"_qs));
    QCOMPARE(second.startFile, chosen);
    QCOMPARE(second.startFilter, u"ВСЕ ФАИЛЫ"_qs);
    QCOMPARE(QDir::currentPath(), folder_->path());

    // Cancelling keeps the last choice and the current directory.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QCOMPARE(systemDialog.execute(), std::nullopt);
    QCOMPARE(QDir::currentPath(), folder_->path());
    // The showing after the cancelled one must start from last.ZUR, the last file accepted.
    acceptNextDialog(path(u"after.ZUR"_qs), &second);
    QVERIFY(systemDialog.execute());
    QCOMPARE(second.startFile, path(u"last.ZUR"_qs));
}

void EditorFilesTest::viewerTextsAreLookedUpInOrder_data() {
    QTest::addColumn<QStringList>("holding"); // the folders that have a copy
    QTest::addColumn<QString>("read");
    QTest::newRow("current directory first") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << u"a"_qs;
    QTest::newRow("then beside the program") << QStringList{u"b"_qs, u"c"_qs} << u"b"_qs;
    QTest::newRow("then the data folder") << QStringList{u"c"_qs} << u"c"_qs;
    QTest::newRow("in none") << QStringList{} << QString();
}

// All three folders exist, but only those in holding get a copy, and each copy contains its
// folder's name. The text read therefore tells where it came from: with copies in b and c, "b" and
// a break are expected.
void EditorFilesTest::viewerTextsAreLookedUpInOrder() {
    QFETCH(QStringList, holding);
    QFETCH(QString, read);
    QStringList folders;
    for (const QString& name : {u"a"_qs, u"b"_qs, u"c"_qs}) {
        QVERIFY(QDir(folder_->path()).mkdir(name));
        folders << path(name);
        if (holding.contains(name))
            writeBytes(path(name + u"/1.TXT"_qs), name.toLatin1() + "\r\n");
    }
    try {
        const std::string text = readViewerText(u"1.TXT"_qs, folders);
        QCOMPARE(QString::fromStdString(text), read + u"\n"_qs);
    } catch (const zuro::ZuroError& failure) {
        // Reached only when no folder has the file. The error names the path in the first folder
        // searched, and has no closing full stop, unlike the messages in the error box.
        QVERIFY(read.isEmpty());
        QCOMPARE(QString::fromUtf8(failure.what()),
                 u"Cannot open file \"%1\". No such file or directory"_qs.arg(path(u"a/1.TXT"_qs)));
    }
}

// The label is a pointer to a member of EditorControls, since the controls themselves are created
// anew for each row after the data is built.
void EditorFilesTest::viewerShowsTheTextFromTheCurrentDirectory_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<TextLabelRole>("label");
    QTest::newRow("about: О ПРОГРАММЕ") << u"1.TXT"_qs << &EditorControls::aboutLabel;
    QTest::newRow("help: СПРАВКА") << u"2.TXT"_qs << &EditorControls::helpLabel;
}

void EditorFilesTest::viewerShowsTheTextFromTheCurrentDirectory() {
    QFETCH(QString, name);
    QFETCH(TextLabelRole, label);
    // The current directory is searched first, so this copy is shown even if the program has texts
    // of its own elsewhere.
    QDir::setCurrent(folder_->path());
    writeBytes(path(name), cp1251("ЗУРО\r\n") + name.toLatin1());
    QVERIFY(!editor_->controls.viewer->isVisible());
    click(editor_->controls.*label);
    QCOMPARE(editor_->errors.texts, QStringList());
    QVERIFY(editor_->controls.viewer->isVisible());
    // The file's name is part of its text, so a label that opened the other text would be caught.
    QCOMPARE(editor_->controls.viewer->toPlainText(), u"ЗУРО\n"_qs + name);
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(EditorFilesTest)
#include "editor_files_test.moc"
