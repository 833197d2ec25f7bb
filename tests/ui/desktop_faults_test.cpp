// What a real desktop showed to be wrong, checked offscreen where the windows' logic shows
// it: boxes and dialogs belong to their window, ask for no minimise or maximise and come
// back when minimised anyway; no pop-up outlives a file dialog; every break between two
// lines of the editor is a line break; the answer field is flat; the platform and the
// toolkit's translations chosen at start.

#include "run_test_support.h"

#include "Cp1251Text.h"
#include "DesktopSession.h"
#include "ErrorBox.h"
#include "FileDialogs.h"
#include "editor_test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr Qt::WindowFlags kMinimiseOrMaximise =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// Restores an environment variable as it was when the scope began.
class SavedVariable {
public:
    explicit SavedVariable(const char* name)
        : name_(name), set_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
    ~SavedVariable() {
        if (set_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool set_;
    QByteArray value_;
};

} // namespace

Q_DECLARE_METATYPE(SystemFileDialog::Kind)

class DesktopFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEditor> editor_;

    EditorTextArea* emptiedProgramText() {
        EditorTextArea* area = editor_->controls.programText;
        area->clear();
        area->setFocus();
        return area;
    }

    std::vector<std::string> expectedLines(const QStringList& lines) {
        std::vector<std::string> encoded;
        for (const QString& line : lines)
            encoded.push_back(encodeCp1251(line));
        return encoded;
    }

private slots:
    void init() { QVERIFY(showEditor(editor_, true)); }
    void cleanup() { editor_.reset(); }

    // Shift with Enter breaks the line as Enter alone does, in the text saved and in the
    // lines a run loads.
    void shiftEnterBreaksTheLine_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Shift+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Shift+keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier);
    }
    void shiftEnterBreaksTheLine() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        EditorTextArea* area = emptiedProgramText();
        runtest::typeText(area, QStringLiteral("ЗАГ 7"));
        QTest::keyClick(area, Qt::Key(key), modifiers);
        runtest::typeText(area, QStringLiteral("ВЫВ"));
        QCOMPARE(area->text(), QStringLiteral("ЗАГ 7\nВЫВ"));
        QCOMPARE(area->document()->blockCount(), 2);
        QCOMPARE(editor_->window.editorLines(), expectedLines({"ЗАГ 7", "ВЫВ"}));
    }

    // A line or paragraph separator, pasted or committed by an input method, enters as a
    // line break, not as the "?" Windows-1251 would make of it.
    void separatorsEnterAsLineBreaks_data() {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QStringList>("lines");
        const QString line(QChar::LineSeparator);
        const QString paragraph(QChar::ParagraphSeparator);
        const QStringList twoLines{"ЗАГ 3", "ВЫВ"};
        QTest::newRow("pasted line separator") << true << "ЗАГ 3" + line + "ВЫВ" << twoLines;
        QTest::newRow("pasted paragraph separator")
            << true << "ЗАГ 3" + paragraph + "ВЫВ" << twoLines;
        QTest::newRow("pasted, one after the other")
            << true << "ПСТ А" + line + paragraph + "ПСТ Б" << QStringList{"ПСТ А", "", "ПСТ Б"};
        QTest::newRow("pasted with a character Windows-1251 lacks")
            << true << "ПСТ \u263A" + line + "ВЫВ" << QStringList{"ПСТ ?", "ВЫВ"};
        QTest::newRow("input method") << false << "ЗАГ 3" + line + "ВЫВ" << twoLines;
    }
    void separatorsEnterAsLineBreaks() {
        QFETCH(bool, pasted);
        QFETCH(QString, entered);
        QFETCH(QStringList, lines);
        EditorTextArea* area = emptiedProgramText();
        if (pasted) {
            QGuiApplication::clipboard()->setText(entered);
            area->paste();
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(entered);
            QCoreApplication::sendEvent(area, &commit);
        }
        QCOMPARE(area->text(), lines.join(u'\n'));
        QCOMPARE(editor_->window.editorLines(), expectedLines(lines));
    }

    // The box belongs to the application's modal window when there is one (the run window
    // during a run), else to the active window.
    void boxesBelongToTheWindowThatOpensThem() {
        QCOMPARE(dialogOwner(), &editor_->window);
        QWidget modal(&editor_->window, Qt::Dialog);
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QCOMPARE(dialogOwner(), &modal);
    }

    // The error box as the user sees it: owned by the editor, no minimise or maximise, and
    // back at once, with the editor, when the window manager minimises it.
    void errorBoxIsOwnedAndStaysOnScreen() {
        MessageErrorBox errorBox;
        QPointer<QMessageBox> shown;
        QWidget* owner = nullptr;
        Qt::WindowFlags flags;
        QString title;
        bool restored = false;
        QTimer::singleShot(0, this, [&] {
            shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            owner = shown->parentWidget();
            flags = shown->windowFlags();
            title = shown->windowTitle();
            shown->setWindowState(Qt::WindowMinimized);
            editor_->window.setWindowState(Qt::WindowMinimized);
            restored = QTest::qWaitFor(
                [&] { return !shown->isMinimized() && !editor_->window.isMinimized(); });
            shown->button(QMessageBox::Ok)->click();
        });
        errorBox.report(std::runtime_error("Range check error"));
        QVERIFY(shown.isNull()); // gone with OK
        QCOMPARE(owner, &editor_->window);
        QCOMPARE(flags & kMinimiseOrMaximise, Qt::WindowFlags());
        QCOMPARE(title, QStringLiteral("ЗУРО"));
        QVERIFY(restored);
    }

    // Both file dialogs: owned by the editor, no minimise or maximise.
    void fileDialogsAreOwned_data() {
        QTest::addColumn<SystemFileDialog::Kind>("kind");
        QTest::newRow("open") << SystemFileDialog::Kind::Open;
        QTest::newRow("save") << SystemFileDialog::Kind::Save;
    }
    void fileDialogsAreOwned() {
        QFETCH(SystemFileDialog::Kind, kind);
        SystemFileDialog fileDialog(kind, &editor_->window);
        QFileDialog& dialog = fileDialog.dialog();
        QCOMPARE(dialog.parentWidget(), &editor_->window);
        QCOMPARE(dialog.windowFlags() & kMinimiseOrMaximise, Qt::WindowFlags());
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    }

    // However the dialog ends, no pop-up of it is left open to take the next click. On a
    // real desktop the name field's completion list could stay after Enter; here a pop-up
    // of the name field is still open as the dialog is accepted or cancelled.
    void noPopupOutlivesTheFileDialog_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void noPopupOutlivesTheFileDialog() {
        QFETCH(bool, accepted);
        SystemFileDialog fileDialog(SystemFileDialog::Kind::Open, &editor_->window);
        bool popupShown = false;
        QTimer::singleShot(0, this, [&] {
            QFileDialog& dialog = fileDialog.dialog();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* list = new QWidget(name, Qt::Popup);
            list->resize(200, 40);
            list->show();
            popupShown = QApplication::activePopupWidget() == list;
            if (accepted) {
                name->setText(QStringLiteral("prog.ZUR"));
                static_cast<QDialog&>(dialog).accept();
            } else {
                dialog.reject();
            }
        });
        const std::optional<QString> chosen = fileDialog.execute();
        QVERIFY(popupShown);
        QCOMPARE(chosen.has_value(), accepted);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The answer field: 217 x 33, the desktop's own field with its frame, its background
    // and its text in the palette's base and text colours, so that on a dark palette the
    // light text stands on a dark ground.
    void answerFieldTakesThePalettesColours() {
        editor_.reset();
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEC));
        QApplication::setPalette(dark);
        struct LightAgain {
            QPalette palette;
            ~LightAgain() { QApplication::setPalette(palette); }
        } lightAgain{light};
        RecordingErrorBox errors;
        runtest::Windows windows(errors);
        QLineEdit* field = windows.run.answerField;
        QCOMPARE(field->size(), QSize(217, 33));
        QVERIFY(field->hasFrame());
        QCOMPARE(field->styleSheet(), QString());
        field->setText(QStringLiteral("88888"));
        const QImage picture = field->grab().toImage();
        const int middle = picture.height() / 2;
        QCOMPARE(picture.pixelColor(picture.width() - 10, middle), dark.color(QPalette::Base));
        int lightest = 0;
        for (int x = 0; x < picture.width() / 2; ++x)
            lightest = std::max(lightest, picture.pixelColor(x, middle).lightness());
        QVERIFY2(lightest > 200, "no light text on the dark field");
    }

    // X11 where an X server is reachable, unless the user chose a platform.
    void platformChoice_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("platformSet");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("X server, nothing chosen")
            << QByteArray(":0") << false << QByteArray() << QByteArray("xcb;wayland");
        QTest::newRow("X server, Wayland chosen")
            << QByteArray(":0") << true << QByteArray("wayland") << QByteArray("wayland");
        QTest::newRow("X server, chosen empty")
            << QByteArray(":0") << true << QByteArray("") << QByteArray("xcb;wayland");
        QTest::newRow("no X server") << QByteArray() << false << QByteArray() << QByteArray();
    }
    void platformChoice() {
        QFETCH(QByteArray, display);
        QFETCH(bool, platformSet);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, expected);
        const SavedVariable savedDisplay("DISPLAY");
        const SavedVariable savedPlatform("QT_QPA_PLATFORM");
        if (display.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
        if (platformSet)
            qputenv("QT_QPA_PLATFORM", platform);
        else
            qunsetenv("QT_QPA_PLATFORM");
        choosePlatform();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), expected);
    }

    // Qt's own texts in the system's language; last, as the translation stays installed.
    void toolkitSpeaksTheSystemsLanguage() {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const bool loaded = loadToolkitTranslations();
        QLocale::setDefault(previous);
        QVERIFY(loaded);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Открыть"));
    }
};

QTEST_MAIN(DesktopFaultsTest)
#include "desktop_faults_test.moc"
