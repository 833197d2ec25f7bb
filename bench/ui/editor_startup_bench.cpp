// Start-up of the editor and its idle memory.
//
// Each sample is a fresh process of this program in child mode, started as the desktop
// starts zuro: it builds the application and both windows as start-up does, shows the
// editor and stops at its first paint. The figures are the time from this program's
// start of the child to that paint (loading the libraries included), the time inside the
// child from main() to the paint, and the child's peak resident memory after a short idle.

#include "ErrorBox.h"
#include "StartUp.h"

#include "machine.h"

#include "process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

long peakResidentKilobytes() {
    return statusKilobytes("VmHWM:");
}

// Watches the whole application, since the editor window does not exist yet when it starts.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && at == 0 && qobject_cast<EditorWindow*>(watched))
            at = monotonicNanoseconds();
        return QObject::eventFilter(watched, event);
    }
    long long at = 0;
};

// The child: start-up as the program does it, up to the first paint of the editor.
int child(int argc, char** argv, long long mainStart) {
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    setUpApplication();
    zuro::Machine machine;
    MessageErrorBox errorBox;
    ApplicationWindows windows(machine, errorBox);
    while (firstPaint.at == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const long long painted = firstPaint.at;

    // Idle a little, as the editor waits for the user, then read the peak.
    QTimer::singleShot(500, &application, &QApplication::quit);
    QApplication::exec();
    std::printf("%lld %lld %ld\n", painted, painted - mainStart, peakResidentKilobytes());
    return 0;
}

struct Sample {
    double processMs;
    double inProcessMs;
    double peakMb;
};

Sample runChild(const char* self) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char childFlag[] = "--child";
    char* arguments[] = {const_cast<char*>(self), childFlag, nullptr};
    const long long start = monotonicNanoseconds();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, arguments, environ) != 0)
        std::exit(1);
    close(pipeEnds[1]);
    char output[256] = {};
    std::size_t used = 0;
    for (ssize_t got; (got = read(pipeEnds[0], output + used, sizeof output - 1 - used)) > 0;)
        used += static_cast<std::size_t>(got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    long long painted = 0;
    long long inProcess = 0;
    long peak = 0;
    if (std::sscanf(output, "%lld %lld %ld", &painted, &inProcess, &peak) != 3)
        std::exit(1);
    return {(painted - start) / 1e6, inProcess / 1e6, peak / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const long long mainStart = monotonicNanoseconds();
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child(1, argv, mainStart);

    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    constexpr int kRuns = 11;
    std::vector<double> process, inProcess, peak;
    for (int i = 0; i < kRuns; ++i) {
        const Sample sample = runChild("/proc/self/exe");
        process.push_back(sample.processMs);
        inProcess.push_back(sample.inProcessMs);
        peak.push_back(sample.peakMb);
    }
    std::printf("platform %s, %d runs, medians (min .. max)\n", std::getenv("QT_QPA_PLATFORM"),
                kRuns);
    std::printf("start-up, process start to first paint: %7.1f ms (%.1f .. %.1f)  target < 300\n",
                median(process), *std::min_element(process.begin(), process.end()),
                *std::max_element(process.begin(), process.end()));
    std::printf("start-up, main() to first paint:        %7.1f ms (%.1f .. %.1f)\n",
                median(inProcess), *std::min_element(inProcess.begin(), inProcess.end()),
                *std::max_element(inProcess.begin(), inProcess.end()));
    std::printf("idle editor peak memory (VmHWM):        %7.1f MB (%.1f .. %.1f)  target < 60\n",
                median(peak), *std::min_element(peak.begin(), peak.end()),
                *std::max_element(peak.begin(), peak.end()));
    return 0;
}
