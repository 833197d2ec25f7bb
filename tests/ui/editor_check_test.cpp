// F6 in the editor: the task asked for once and kept, Shift+F6 for another; the ПРОВЕРКА
// window with each case and the first difference; the check on machines of its own while
// the editor goes on answering; and a case replayed in the run window, its answers typed
// into the panel, walked back step by step.

#include "run_test_support.h"
#include "scripted_answers.h"

#include "CheckWindow.h"
#include "TaskChooser.h"
#include "temporary_folder.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include <fstream>

using namespace runtest;

namespace {

const QString kTasks = QStringLiteral(ZURO_SOURCE_DIR "/tests/tasks");

// Answers each question with the next scripted path; nothing left means cancel.
class ScriptedTaskChooser : public TaskChooser, public ScriptedAnswers<QString> {
public:
    std::optional<QString> choose() override { return next(); }
};

QStringList rows(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

} // namespace

class EditorCheckTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        errorBox_.texts.clear();
        app_ = std::make_unique<Windows>(errorBox_);
        chooser_ = ScriptedTaskChooser();
        app_->editor.setTaskChooser(&chooser_);
        checkWindow_ = namedChild<CheckWindow>(app_->editor, "CheckWindow");
        cases_ = namedChild<QListWidget>(*checkWindow_, "CheckCases");
        QVERIFY(QTest::qWaitForWindowActive(&app_->editor));
    }
    // Also while a check runs: closing never waits for it.
    void cleanup() { app_.reset(); }

    // The first F6 asks for the task, later ones check against it again, Shift+F6 asks
    // anew; the window shows the task, the points, the cases and the first difference.
    void theCheckShowsTheFailingCaseAndItsDifference() {
        app_->setProgram({"ВВД Число?", "ПРИ 2", "ВЫВ"});
        chooser_.answers = {kTasks + "/1.1.toml", kTasks + "/2.1.toml"};
        pressInEditor(Qt::Key_F6);
        QCOMPARE(chooser_.showings, 1);
        QVERIFY(waitForCheck());
        QVERIFY(checkWindow_->isVisible());
        QCOMPARE(namedChild<QLabel>(*checkWindow_, "CheckTitle")->text(),
                 QStringLiteral("Удвоение"));
        QVERIFY(
            namedChild<QLabel>(*checkWindow_, "CheckPoints")->text().startsWith("ОЧКИ: 1 ИЗ 2"));
        const QStringList shown = rows(*cases_);
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith("два — ") && shown[0].endsWith("1 ИЗ 1"),
                 qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith("двадцать один — ") && shown[1].endsWith("0 ИЗ 1"),
                 qPrintable(shown[1]));
        const QString difference = namedChild<QLabel>(*checkWindow_, "CheckDifference")->text();
        QVERIFY2(difference.startsWith("СЛУЧАЙ «двадцать один»") && difference.contains("«42»") &&
                     difference.contains("«23»"),
                 qPrintable(difference));
        QCOMPARE(cases_->currentRow(), 1);
        QVERIFY2(QTest::qWaitForWindowActive(checkWindow_), "Enter now replays the failing case");

        // Mended, checked again against the same task.
        app_->setProgram({"ВВД Число?", "УМН 2", "ВЫВ"});
        pressInEditor(Qt::Key_F6);
        QCOMPARE(chooser_.showings, 1);
        QVERIFY(waitForCheck());
        QVERIFY(
            namedChild<QLabel>(*checkWindow_, "CheckPoints")->text().startsWith("ОЧКИ: 2 ИЗ 2"));
        QCOMPARE(namedChild<QLabel>(*checkWindow_, "CheckDifference")->text(), QString());

        // From the check window too.
        checkWindow_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(checkWindow_));
        QTest::keyClick(cases_, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(chooser_.showings, 2);
        QVERIFY(waitForCheck());
        QCOMPARE(namedChild<QLabel>(*checkWindow_, "CheckTitle")->text(), QStringLiteral("Пуск"));
        QVERIFY(errorBox_.texts.isEmpty());
    }

    // A cancelled choice checks nothing; a task file that cannot be read is reported and
    // leaves the task chosen before.
    void aCancelledOrBrokenTaskLeavesTheTaskAsItWas() {
        app_->setProgram({"ПСТ ПУСК"});
        pressInEditor(Qt::Key_F6);
        QCOMPARE(chooser_.showings, 1);
        QVERIFY(!checkWindow_->check());

        zuro::testing::TemporaryFolder folder;
        const std::string broken = (folder.path() / "broken.toml").string();
        std::ofstream(broken) << "title = [\n";
        chooser_.answers = {kTasks + "/2.1.toml", QString::fromStdString(broken)};
        pressInEditor(Qt::Key_F6);
        QVERIFY(waitForCheck());
        pressInEditor(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(errorBox_.texts.size(), 1);
        QVERIFY2(errorBox_.texts[0].startsWith(QString::fromStdString(broken) + ":1: "),
                 qPrintable(errorBox_.texts[0]));
        pressInEditor(Qt::Key_F6);
        QCOMPARE(chooser_.showings, 3);
        QVERIFY(waitForCheck());
        QCOMPARE(checkWindow_->check()->task().title, "Пуск");
    }

    // The cases run on machines of their own: the run window's cells, store and
    // accumulator are as the last run left them.
    void theCheckLeavesTheRunWindowsMachineAlone() {
        app_->machine.PAMYAT[7] = 77;
        app_->machine.AKK = 5;
        app_->machine.PROG.write(1, zuro::utf8ToCp1251("ПСТ раньше"));
        app_->machine.DLINA = 2;
        app_->setProgram({"ЗАГ 9", "ПЕР 7", "ВВД Число?", "УМН 2", "ВЫВ"});
        chooser_.answers = {kTasks + "/1.1.toml"};
        pressInEditor(Qt::Key_F6);
        QVERIFY(waitForCheck());
        QCOMPARE(app_->machine.PAMYAT[7], 77);
        QCOMPARE(app_->machine.AKK, 5);
        QCOMPARE(app_->machine.DLINA, 2);
        QCOMPARE(app_->machine.PROG[1], zuro::utf8ToCp1251("ПСТ раньше"));
    }

    // Enter on the failing case replays it: its answer appears in the entry field as
    // typed and the panel takes it; paused at the end, the steps go back to the line that
    // asked.
    void enterReplaysTheFailingCase() {
        app_->setProgram({"ВВД Число?", "ПРИ 2", "ВЫВ"});
        chooser_.answers = {kTasks + "/1.1.toml"};
        pressInEditor(Qt::Key_F6);
        QVERIFY(waitForCheck());
        QCOMPARE(cases_->currentRow(), 1);
        // The pupil edits on; the replay runs the program as it was checked.
        app_->setProgram({"ПСТ другое"});
        QStringList entries;
        QVERIFY(app_->whileShown(
            [&] { QTest::keyClick(cases_, Qt::Key_Return); },
            [&] {
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        const QString entry = app_->run.answerField->text();
                        if (app_->panelShown() && (entries.isEmpty() || entries.last() != entry))
                            entries << entry;
                        return app_->runWindow.runState() == zuro::RunState::Ended;
                    },
                    10000));
                QCOMPARE(app_->output(), (QStringList{"23", kEndMessage}));
                QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
                QVERIFY(app_->runWindow.paused());
                for (int i = 0; i < 10 && app_->machine.lineCounter() > 1; ++i)
                    QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
                QCOMPARE(app_->machine.lineCounter(), 1);
                QCOMPARE(app_->output(), QStringList());
                QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
                QCOMPARE(app_->run.cornerNote->text().toStdString(),
                         zuro::LearnerSession::kAnsweredNote);
            }));
        QVERIFY2(entries.contains("2") && entries.contains("21"), qPrintable(entries.join('|')));
        QVERIFY(entries.indexOf("2") < entries.indexOf("21"));
        QVERIFY(errorBox_.texts.isEmpty());
    }

    // A click on a case replays it too, whichever case it is.
    void aClickReplaysACase() {
        app_->setProgram({"ВВД Число?", "ПРИ 2", "ВЫВ"});
        chooser_.answers = {kTasks + "/1.1.toml"};
        pressInEditor(Qt::Key_F6);
        QVERIFY(waitForCheck());
        app_->runWindow.setPace(zuro::Pace::fastest());
        const QRect first = cases_->visualItemRect(cases_->item(0));
        QVERIFY(app_->whileShown(
            [&] { QTest::mouseClick(cases_->viewport(), Qt::LeftButton, {}, first.center()); },
            [&] {
                QVERIFY(app_->waitForState(zuro::RunState::Ended, 10000));
                QCOMPARE(app_->output(), (QStringList{"4", kEndMessage}));
            }));
    }

    // Every case loops for its whole time limit: keys typed into the editor are taken
    // while the check goes on, and a second F6 starts it again from its first case.
    void theEditorAnswersKeysWhileALongCheckRuns() {
        zuro::testing::TemporaryFolder folder;
        const std::string task = (folder.path() / "long.toml").string();
        {
            std::ofstream out(task);
            out << "title = \"Долгая\"\nsteps = 1000000000000\nseconds = 5\n";
            for (int i = 0; i < 30; ++i)
                out << "[[case]]\nname = \"круг " << i << "\"\noutput = [\"1\"]\n";
        }
        app_->setProgram({"НОН", "ВВХ 1"});
        chooser_.answers = {QString::fromStdString(task)};
        pressInEditor(Qt::Key_F6);
        QVERIFY(checkWindow_->running());
        const zuro::PupilCheck* first = checkWindow_->check();

        QTextCursor end = app_->editorControls.programText->textCursor();
        end.movePosition(QTextCursor::End);
        app_->editorControls.programText->setTextCursor(end);
        for (const QChar character : QStringLiteral("\nПСТ а"))
            QCoreApplication::postEvent(
                app_->editorControls.programText,
                new QKeyEvent(QEvent::KeyPress,
                              character == '\n' ? Qt::Key_Return : Qt::Key_unknown, Qt::NoModifier,
                              character == '\n' ? QString("\r") : QString(character)));
        QVERIFY(QTest::qWaitFor(
            [&] { return app_->editorControls.programText->toPlainText().endsWith("ПСТ а"); },
            20000));
        QVERIFY(checkWindow_->running());
        QCOMPARE(checkWindow_->check(), first);
        QVERIFY(first->results().size() < 30);

        pressInEditor(Qt::Key_F6);
        QVERIFY(checkWindow_->running());
        QVERIFY(checkWindow_->check()->results().empty());
        QCOMPARE(checkWindow_->check()->program().back(), zuro::utf8ToCp1251("ПСТ а"));

        // Escape in the check window closes it, and the check ends with it.
        QTest::keyClick(cases_, Qt::Key_Escape);
        QVERIFY(!checkWindow_->isVisible());
        QVERIFY(!checkWindow_->running());
    }

    // A hidden case shows its name and that it failed, nothing of its answers or output,
    // and Enter on it replays nothing.
    void aHiddenCaseShowsOnlyWhetherItPassed() {
        zuro::testing::TemporaryFolder folder;
        const std::string task = (folder.path() / "hidden.toml").string();
        std::ofstream(task) << "title = \"Тайна\"\n[[case]]\nname = \"тайный\"\nhidden = true\n"
                               "input = [\"777\"]\noutput = [\"1554\"]\n";
        app_->setProgram({"ВВД Число?", "ПРИ 2", "ВЫВ"});
        chooser_.answers = {QString::fromStdString(task)};
        pressInEditor(Qt::Key_F6);
        QVERIFY(waitForCheck());
        QCOMPARE(rows(*cases_), QStringList{"тайный — не пройден — 0 ИЗ 1"});
        QCOMPARE(namedChild<QLabel>(*checkWindow_, "CheckDifference")->text(), QString());
        cases_->setCurrentRow(0);
        QTest::keyClick(cases_, Qt::Key_Return);
        QVERIFY(!app_->runWindow.isVisible());
    }

    // The system's chooser lists the course's tasks by section and exercise, and a last
    // row for a task file.
    void theChooserListsTheCourseTasks() {
        SystemTaskChooser chooser(&app_->editor, {kTasks + "/missing", kTasks});
        QStringList listed;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* list = namedChild<QListWidget>(*dialog, "TaskList");
            listed = rows(*list);
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Return);
        });
        const std::optional<QString> chosen = chooser.choose();
        QCOMPARE(listed, (QStringList{"1.1 Удвоение", "2.1 Пуск", "10.1 Кубик", "ФАЙЛ ЗАДАНИЯ…"}));
        QCOMPARE(chosen, std::optional<QString>(kTasks + "/2.1.toml"));
    }

private:
    // The pupil back in the editor, where the keys go.
    void pressInEditor(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        app_->editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app_->editor));
        QTest::keyClick(app_->editorControls.programText, key, modifiers);
    }

    bool waitForCheck() {
        return QTest::qWaitFor([&] { return checkWindow_->check() && !checkWindow_->running(); },
                               20000);
    }

    RecordingErrorBox errorBox_;
    std::unique_ptr<Windows> app_;
    ScriptedTaskChooser chooser_;
    CheckWindow* checkWindow_ = nullptr;
    QListWidget* cases_ = nullptr;
};

QTEST_MAIN(EditorCheckTest)
#include "editor_check_test.moc"
