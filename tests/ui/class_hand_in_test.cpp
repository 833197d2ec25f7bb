// F7 «СДАТЬ» of an editor started with --class: against a real zuro-class on 127.0.0.1,
// the code asked for once and again after a wrong one, the task remembered, the server's
// answer shown; and a server that does not answer.

#include "ClassHandIn.h"
#include "editor_test_support.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Set through the teacher command and then used to log in, so both must read this one constant.
const QString kPassword = QStringLiteral("учительский пароль");

// Answers each dialog from a script and records what the editor showed.
class ScriptedClassDialogs : public ClassDialogs {
public:
    // The refusal is recorded before the script is looked at, so refusals has one entry for each
    // time the code was asked for, even when no code is left to give.
    std::optional<QString> askCode(QWidget*, const QString& refusal) override {
        refusals << refusal;
        if (codes.isEmpty())
            return std::nullopt;
        return codes.takeFirst();
    }
    // offered and preselected are overwritten by each call and so describe the latest hand-in. A
    // task that is not among the titles gives the index -1, not an empty optional.
    std::optional<int> chooseTask(QWidget*, const QStringList& titles, int current) override {
        offered = titles;
        preselected = current;
        return titles.indexOf(task);
    }
    void showAnswer(QWidget*, const QString& text, bool accepted) override {
        answers << text;
        acceptedAnswers << accepted;
    }

    QStringList codes;
    QString task;
    QStringList refusals;
    QStringList offered;
    int preselected = -1;
    QStringList answers;
    QList<bool> acceptedAnswers;
};

// The file is decoded from Windows-1251 and loses its carriage returns, so that only line feeds
// part the lines put into the editor.
QString readProgram(const char* name) {
    QFile file(QStringLiteral(ZURO_SOURCE_DIR "/examples/tasks/sum/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromStdString(zuro::cp1251ToUtf8(file.readAll().toStdString())).remove(u'\r');
}

} // namespace

class ClassHandInTest : public QObject {
    Q_OBJECT

private slots:
    // The password command must have ended before the server starts on the same data folder.
    // Closing the write channel gives the command the end of its input.
    void initTestCase() {
        QVERIFY(data_.isValid());
        QProcess password;
        password.start(zuroClass(), {"teacher", "--set-password", "--data", data_.path()});
        password.write((kPassword + u'\n').toUtf8());
        password.closeWriteChannel();
        QVERIFY(password.waitForFinished(30'000));
        QCOMPARE(password.exitCode(), 0);

        // Port 0 lets the system pick a free port, so the real address is known only from what the
        // server prints.
        server_.start(zuroClass(), {"serve", "--tasks", ZURO_SOURCE_DIR "/examples/tasks", "--data",
                                    data_.path(), "--listen", "127.0.0.1:0", "--jobs", "2"});
        QString banner;
        // Output may come in pieces, so it is gathered until "Store:" appears. A timeout or an
        // early exit also ends the loop; the address check then fails and shows what was printed.
        while (!banner.contains(u"Store:") && server_.waitForReadyRead(30'000))
            banner += QString::fromUtf8(server_.readAllStandardOutput());
        const auto address = QRegularExpression(R"(Pupils open (http://[0-9.:]+)/)").match(banner);
        QVERIFY2(address.hasMatch(), qPrintable(banner));
        url_ = QUrl(address.captured(1));

        QNetworkAccessManager teacher;
        // Both posts go through one manager, which keeps cookies between them, and the second
        // sends the form token that the login returned.
        const QJsonObject login = post(teacher, "/api/teacher/login", {{"password", kPassword}});
        const QJsonObject sheet = post(teacher, "/api/teacher/pupils", {{"names", "Вера Иванова"}},
                                       login.value(u"formToken").toString());
        code_ = sheet[u"pupils"][0][u"code"].toString();
        // A missing JSON field reads as an empty string, so this also catches a reply without a
        // pupil in it.
        QVERIFY(!code_.isEmpty());
    }

    void cleanupTestCase() {
        server_.terminate();
        server_.waitForFinished(10'000);
    }

    // One ClassHandIn is used for both hand-ins, as the second checks what it kept from the first.
    // The results are read right after trigger(), so the action must return only once the answer
    // has been shown.
    void handsInAfterAskingTheCodeOnceAndRemembersTheTask() {
        TestEditor editor;
        ClassHandIn handIn(editor.window, url_);
        ScriptedClassDialogs dialogs;
        handIn.setDialogs(&dialogs);
        // A wrong code comes first, then the right one in lower case, which must be accepted too.
        dialogs.codes = {"НЕТАКОЙ", code_.toLower()};
        dialogs.task = QStringLiteral("Сумма двух чисел");
        editor.controls.programText->setPlainText(readProgram("correct.ZUR"));

        QAction* action = editor.window.findChild<QAction*>("actionHandIn");
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F7));
        action->trigger();
        // The first request has no refusal to show; the second carries the reason the first code
        // failed.
        QCOMPARE(dialogs.refusals, QStringList({"", "НЕВЕРНЫЙ КОД"}));
        QVERIFY(dialogs.offered.contains(dialogs.task));
        QCOMPARE(dialogs.acceptedAnswers, QList<bool>{true});
        QVERIFY2(dialogs.answers.at(0).startsWith(u"ПРИНЯТО: 3 ИЗ 3\n\n"),
                 qPrintable(dialogs.answers.at(0)));
        QVERIFY(dialogs.answers.at(0).contains(u"Вера Иванова"));

        editor.controls.programText->setPlainText(readProgram("wrong_answer.ZUR"));
        action->trigger();
        QCOMPARE(dialogs.refusals.size(), 2); // logged in: no code asked again
        QCOMPARE(dialogs.offered.at(dialogs.preselected), dialogs.task);
        // Any count from 0 to 2 will do, but the final dot demands some text after the blank line.
        QVERIFY2(
            QRegularExpression("^ПРИНЯТО: [0-2] ИЗ 3\n\n.").match(dialogs.answers.at(1)).hasMatch(),
            qPrintable(dialogs.answers.at(1)));
    }

    // Listening for a moment yields a port that was free. Its number is read before close(), after
    // which connections to it should be refused.
    void aServerThatDoesNotAnswerIsSaidSo() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
        TestEditor editor;
        ClassHandIn handIn(editor.window, nowhere);
        ScriptedClassDialogs dialogs;
        handIn.setDialogs(&dialogs);
        handIn.handIn();
        QCOMPARE(dialogs.answers, QStringList{"НЕТ СВЯЗИ С СЕРВЕРОМ: ПРОГРАММА НЕ СДАНА"});
        QCOMPARE(dialogs.acceptedAnswers, QList<bool>{false});
        // The failed connection must be reported before the pupil is asked for a code.
        QVERIFY(dialogs.refusals.isEmpty());
    }

private:
    static QString zuroClass() { return QStringLiteral(ZURO_BUILD_DIR "/zuro-class"); }

    // Waits in a local event loop, so the tests can read as a plain sequence. deleteLater() only
    // schedules the deletion, which leaves the reply readable on the next line. A body that is not
    // a JSON object comes back as an empty object.
    QJsonObject post(QNetworkAccessManager& network, const char* path, const QJsonObject& body,
                     const QString& token = {}) {
        QUrl url = url_;
        url.setPath(QLatin1String(path));
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("X-Zuro-Token", token.toUtf8());
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // Declared before server_, so it is destroyed after it: the folder is removed only when the
    // process object is gone.
    QTemporaryDir data_;
    QProcess server_;
    QUrl url_;
    QString code_;
};

QTEST_MAIN(ClassHandInTest)
#include "class_hand_in_test.moc"
