#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

class EditorWindow;
class QWidget;

// What handing in asks and tells the pupil: the system's dialogs, or a test's answers.
class ClassDialogs {
public:
    virtual ~ClassDialogs() = default;
    // The pupil's code; `refusal` says why the last one was not taken. nullopt: cancelled.
    virtual std::optional<QString> askCode(QWidget* parent, const QString& refusal) = 0;
    // The task to hand in for, of the class's task titles. nullopt: cancelled.
    virtual std::optional<int> chooseTask(QWidget* parent, const QStringList& titles,
                                          int current) = 0;
    // «ПРИНЯТО» with the points and the feedback, or why not.
    virtual void showAnswer(QWidget* parent, const QString& text, bool accepted) = 0;
};

class SystemClassDialogs : public ClassDialogs {
public:
    std::optional<QString> askCode(QWidget* parent, const QString& refusal) override;
    std::optional<int> chooseTask(QWidget* parent, const QStringList& titles, int current) override;
    void showAnswer(QWidget* parent, const QString& text, bool accepted) override;
};

// F7 «СДАТЬ» of an editor started with --class URL: hands the program, as a run loads it,
// in to the class server, through the same requests as the page, and shows the server's
// answer. The code is asked for once; the session lasts while the editor runs.
class ClassHandIn : public QObject {
    Q_OBJECT

public:
    ClassHandIn(EditorWindow& editor, const QUrl& server);

    // Replaces the dialogs, so tests can answer them; nullptr brings back the system's.
    void setDialogs(ClassDialogs* dialogs);

public slots:
    void handIn();

private:
    struct Reply {
        int status = 0; // the HTTP status; 0 when no answer came
        QJsonObject data;
        // Whether the server answered at all.
        bool reached() const { return status != 0; }
    };
    Reply request(const QByteArray& method, const QString& path,
                  const std::optional<QJsonObject>& body = std::nullopt);
    std::optional<QJsonObject> logIn();

    EditorWindow& editor_;
    QUrl server_;
    QNetworkAccessManager network_;
    SystemClassDialogs systemDialogs_;
    ClassDialogs* dialogs_ = &systemDialogs_;
    QString formToken_;
    QString chosenTask_;
};
