/*
 * Logs the pupil in to the class server and hands in the editor's program, one waiting request at
 * a time. The F7 action starts handIn(), which gets the task list through logIn(), has the dialogs
 * pick a task and posts the displayed lines as one text. Both go through request(), which keeps
 * the session in the network manager's cookies and in formToken_; the token has to come with an
 * earlier answer before a POST can carry it. A failed request ends in showAnswer(), a cancelled
 * dialog ends quietly.
 */
#include "ClassHandIn.h"

#include "Cp1251Text.h"
#include "EditorWindow.h"

#include <QAction>
#include <QEventLoop>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QUuid>

namespace {

// Qt counts this while no bytes move, not over the whole transfer. The aborted reply still emits
// finished(), which ends the wait in request().
constexpr int kMostWaitMilliseconds = 60'000;

const QString kNoServer = QStringLiteral("НЕТ СВЯЗИ С СЕРВЕРОМ: ПРОГРАММА НЕ СДАНА");

// A missing "error" reads as an empty string, so `otherwise` also covers an answer that was not
// JSON.
QString errorOf(const QJsonObject& data, const QString& otherwise) {
    const QString error = data.value(u"error").toString();
    return error.isEmpty() ? otherwise : error;
}

} // namespace

std::optional<QString> SystemClassDialogs::askCode(QWidget* parent, const QString& refusal) {
    bool given = false;
    const QString label =
        refusal.isEmpty() ? QStringLiteral("ТВОЙ КОД") : refusal + QStringLiteral("\nТВОЙ КОД");
    const QString code = QInputDialog::getText(parent, QStringLiteral("СДАТЬ"), label,
                                               QLineEdit::Normal, QString(), &given);
    // `given` tells OK on an empty field, which returns an empty code, from a cancel.
    return given ? std::optional(code) : std::nullopt;
}

std::optional<int> SystemClassDialogs::chooseTask(QWidget* parent, const QStringList& titles,
                                                  int current) {
    bool given = false;
    const QString title = QInputDialog::getItem(
        parent, QStringLiteral("СДАТЬ"), QStringLiteral("ЗАДАЧА"), titles, current, false, &given);
    return given ? std::optional(static_cast<int>(titles.indexOf(title))) : std::nullopt;
}

void SystemClassDialogs::showAnswer(QWidget* parent, const QString& text, bool accepted) {
    QMessageBox box(accepted ? QMessageBox::Information : QMessageBox::Warning,
                    QStringLiteral("СДАТЬ"), text, QMessageBox::Ok, parent);
    box.exec();
}

ClassHandIn::ClassHandIn(EditorWindow& editor, const QUrl& server)
    : QObject(&editor), editor_(editor), server_(server) {
    // This jar keeps its cookies in memory only, so the log-in ends with this object.
    network_.setCookieJar(new QNetworkCookieJar(&network_));
    auto* action = new QAction(QStringLiteral("СДАТЬ"), &editor);
    action->setObjectName(QStringLiteral("actionHandIn"));
    action->setShortcut(QKeySequence(Qt::Key_F7));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &ClassHandIn::handIn);
    // A window shortcut works only once its action belongs to a widget of that window.
    editor.addAction(action);
}

void ClassHandIn::setDialogs(ClassDialogs* dialogs) {
    // The dialogs are not owned here: they have to live as long as they are set.
    dialogs_ = dialogs ? dialogs : &systemDialogs_;
}

// Returns when the reply has finished, failed or timed out. Without a body it sends neither the
// origin nor the token.
ClassHandIn::Reply ClassHandIn::request(const QByteArray& method, const QString& path,
                                        const std::optional<QJsonObject>& body) {
    QUrl url = server_;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setTransferTimeout(kMostWaitMilliseconds);
    QByteArray payload;
    if (body) {
        // A change comes from the server's own origin with the session's form token, as the
        // page sends it.
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Origin", server_.adjusted(QUrl::RemovePath | QUrl::RemoveQuery)
                                           .toString(QUrl::RemoveUserInfo)
                                           .toUtf8());
        request.setRawHeader("X-Zuro-Token", formToken_.toUtf8());
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply* reply = network_.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    // finished() comes from the event loop, so connecting after the request was sent misses
    // nothing.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Keys and clicks wait until this loop ends, so a second F7 cannot start another hand-in
    // inside this one. Timers and painting go on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    Reply answer;
    // Without an HTTP answer the attribute is an invalid variant, which toInt() makes 0: the value
    // reached() tests for.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.data = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    // An answer without a token leaves the last one in force.
    if (const QString token = answer.data.value(u"formToken").toString(); !token.isEmpty())
        formToken_ = token;
    return answer;
}

// Returns the data of /api/me when the session still holds, else that of the log-in. After nullopt
// the caller has nothing to tell: the pupil cancelled or has seen the reason.
std::optional<QJsonObject> ClassHandIn::logIn() {
    Reply me = request("GET", QStringLiteral("/api/me"));
    QString refusal;
    // `me` stays at 401 while codes are refused, which keeps the loop going: 401, a wrong code,
    // asked again with the refusal, then a 200 that replaces `me` and leaves.
    while (me.reached() && me.status == 401) {
        const auto code = dialogs_->askCode(&editor_, refusal);
        if (!code)
            return std::nullopt;
        Reply login = request("POST", QStringLiteral("/api/login"), QJsonObject{{"code", *code}});
        // A lost connection leaves the loop too, with status 0, and is reported below instead of
        // asking for another code.
        if (!login.reached() || login.status == 200) {
            me = login;
            break;
        }
        // A wrong code, or too many of them: asked again, with the server's reason.
        refusal = errorOf(login.data, kNoServer);
    }
    if (!me.reached() || me.status != 200) {
        dialogs_->showAnswer(&editor_, me.reached() ? errorOf(me.data, kNoServer) : kNoServer,
                             false);
        return std::nullopt;
    }
    return me.data;
}

void ClassHandIn::handIn() {
    const auto me = logIn();
    if (!me)
        return;
    const QJsonArray tasks = me->value(u"tasks").toArray();
    QStringList titles;
    int current = 0;
    for (const QJsonValue& task : tasks) {
        // The size before the title is added is this task's index. The task of the last hand-in is
        // offered first; when it is not in the list, index 0 is.
        if (task[u"name"].toString() == chosenTask_)
            current = static_cast<int>(titles.size());
        titles << task[u"title"].toString();
    }
    const auto chosen =
        titles.isEmpty() ? std::nullopt : dialogs_->chooseTask(&editor_, titles, current);
    // The index comes from a replaceable dialog, so its range is checked before it is used on
    // `tasks`, which runs parallel to `titles`.
    if (!chosen || *chosen < 0 || *chosen >= titles.size())
        return;
    chosenTask_ = tasks.at(*chosen)[u"name"].toString();

    std::string program;
    // These are lines as displayed: a long line wrapped into two parts is sent as two lines, each
    // with its own '\n'.
    for (const std::string& line : editor_.editorLines())
        program += line + '\n';
    const QJsonObject body{{"task", chosenTask_},
                           {"program", decodeCp1251(program)},
                           {"key", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    // The same key goes with a second try: the server stores the program once.
    Reply reply = request("POST", QStringLiteral("/api/submissions"), body);
    // Only silence is tried again; an HTTP error is an answer and is shown at once.
    if (!reply.reached())
        reply = request("POST", QStringLiteral("/api/submissions"), body);
    if (!reply.reached() || reply.status != 200) {
        dialogs_->showAnswer(&editor_, reply.reached() ? errorOf(reply.data, kNoServer) : kNoServer,
                             false);
        return;
    }
    const QJsonObject& result = reply.data;
    // `accepted` is true for any 200, whatever the verdict or the points.
    dialogs_->showAnswer(&editor_,
                         QStringLiteral("%1: %2 ИЗ %3\n\n%4")
                             .arg(result[u"verdict"].toString())
                             .arg(result[u"points"].toInteger())
                             .arg(result[u"most"].toInteger())
                             .arg(result[u"feedback"][u"text"].toString()),
                         true);
}
