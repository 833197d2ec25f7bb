#pragma once

#include "check_sheet.h"
#include "learner_session.h"
#include "pupil_check.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

// The window "ПРОВЕРКА — ЗУРО" beside the editor: the task's title and the points, each
// case with its status and points, and the first difference of the first failing case. It
// runs the check a slice at a time between the editor's events and shows the sheet the
// grading library makes of it; it holds no grading of its own. Enter or a click on a case
// asks for the case's replay in the run window.
class CheckWindow : public QWidget {
    Q_OBJECT

public:
    // Each slice of the check runs this long before the windows take their events again.
    static constexpr int kSliceMilliseconds = 8;

    explicit CheckWindow(QWidget* editor);

    // Checks the lines (Windows-1251, as the editor displays them) against the task from
    // the first case, in place of a check going on, and shows the window.
    void start(zuro::Task task, std::vector<std::string> lines);
    bool running() const { return sliceTimer_.isActive(); }
    // The check shown, or nullptr before the first.
    const zuro::PupilCheck* check() const { return check_.get(); }

signals:
    // A case to run again in the run window, on the lines it was checked on.
    void replayRequested(std::vector<std::string> lines, zuro::RunReplay replay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape closes the window, as the system's close does; a check going on ends with it.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runSlice();
    void showSheet();
    void replayCase(int row);

    std::unique_ptr<zuro::PupilCheck> check_;
    QTimer sliceTimer_;
    QLabel* title_;
    QLabel* points_;
    QListWidget* cases_;
    QLabel* difference_;
};
