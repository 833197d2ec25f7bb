// zuro-run: runs ЗУРО program files in a terminal, one after another on one machine, as
// the editor's run window would run them one after another; checks pupils' programs
// against a task file (--check) and looks for mistyped lines (--lint).

#include "check.h"
#include "cp1251.h"
#include "error.h"
#include "exit_status.h"
#include "grading_commands.h"
#include "headless_driver.h"
#include "machine.h"
#include "program_file.h"
#include "report.h"
#include "run_cycle.h"
#include "terminal_window.h"
#include "trace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zuro;

// A macro so that the help can begin with the same literal.
#define ZURO_RUN_USAGE                                                                             \
    "Usage: zuro-run [--seed N] [--max-steps N] [--final] [--trace] FILE...\n"                     \
    "       zuro-run --check TASK [--report FORMAT] [--jobs N] [--feedback DIR]\n"                 \
    "                SUBMISSION...\n"                                                              \
    "       zuro-run --lint FILE...\n"

constexpr const char* kUsageText = ZURO_RUN_USAGE;

// The limits and exit statuses quoted here are also kept in code: 4294967295 is the top of the
// uint32_t that --seed is parsed into, 1 to 1024 is the range parseOptions checks against
// kMostJobs, and the statuses come from ExitStatus. A change to one needs a change to the other.
constexpr const char* kHelp = ZURO_RUN_USAGE
    "Run ZURO program files (.ZUR, Windows-1251 text) in a terminal, check pupils'\n"
    "programs against a task, or look for mistyped lines.\n"
    "\n"
    "The files run one after another on one machine: memory cells and store lines\n"
    "carry over from one run to the next, as between two runs in the editor.\n"
    "\n"
    "Options:\n"
    "  --seed N        seed the random generator with N (0 to 4294967295) at each\n"
    "                  run start; without it the seed comes from the clock\n"
    "  --max-steps N   perform at most N steps in each run; the first tick that\n"
    "                  would perform one more stops the run\n"
    "  --final         print nothing while running; at the end of each run print\n"
    "                  the output area as it stands (its last 100000 lines; the\n"
    "                  oldest 10000 go when 110000 are reached), the end message\n"
    "                  included\n"
    "  --trace         before each step, write the line number, the line's text\n"
    "                  and the accumulator to standard error\n"
    "  --check TASK    run every case of the task file TASK (TOML) on each\n"
    "                  SUBMISSION, a .ZUR file or a folder of them, and report how\n"
    "                  each case went\n"
    "  --report FORMAT the report of --check: text (the default), json, junit,\n"
    "                  tap or csv\n"
    "  --jobs N        check N submissions at a time, 1 to 1024 (default: the\n"
    "                  number of cores); the report's order does not depend on N\n"
    "  --feedback DIR  also write each submission's feedback in Russian to a text\n"
    "                  file in the folder DIR (created when missing), for the\n"
    "                  teacher to hand back\n"
    "  --lint          warn about lines that look like commands but name none, and\n"
    "                  about operands that make a step fail; a folder stands for\n"
    "                  its .ZUR files\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Output lines go to standard output in UTF-8 as the program appends them.\n"
    "An input request writes its prompt to standard error and reads one line of\n"
    "standard input as the answer; an empty line answers 0.\n"
    "A failed step or a rejected answer is reported on standard error as\n"
    "FILE:LINE: MESSAGE, and the run goes on.\n"
    "\n"
    "With --check, each case runs on a fresh machine with its own answers, limits\n"
    "and seed. A case passes when the run ends normally within its limits, no step\n"
    "failed, no answer was rejected, and the output area, without the end message,\n"
    "is the expected output. Otherwise its status is wrong, error, steps, time,\n"
    "input or unreadable. A bad task file is reported as TASK:LINE: MESSAGE on\n"
    "standard error before anything runs.\n"
    "Standard output is written in large blocks, and before each prompt, each\n"
    "message on standard error and at the end of each run.\n"
    "With --lint, each warning goes to standard output as FILE:LINE: warning: TEXT.\n"
    "\n"
    "Exit status:\n"
    "  0  every run ended normally and nothing failed; with --check, every case\n"
    "     passed; with --lint, no line was warned about\n"
    "  1  a step failed or an answer was rejected; with --lint, a line was warned\n"
    "     about\n"
    "  2  usage error, a file that cannot be opened, or output that cannot be written;\n"
    "     with --check also a bad task file\n"
    "  3  standard input ended at an input request\n"
    "  4  the step limit stopped a run\n"
    "  5  with --check, a case of a submission did not pass, or a submission could\n"
    "     not be read\n";

// The command line as parseOptions leaves it. An empty optional means the option was not given,
// which parseOptions needs in order to refuse options of the wrong mode, and which lets main and
// Runner fill in defaults where the value is used.
struct Options {
    // Given and zero are different things here: "--seed 0" and "--max-steps 0" hold a value of 0
    // and count as given.
    std::optional<uint32_t> seed;
    std::optional<uint64_t> maxSteps;
    bool final = false;
    bool trace = false;
    std::optional<std::string> checkTask;
    std::optional<ReportFormat> report;
    std::optional<unsigned> jobs;
    std::optional<std::string> feedback;
    bool lint = false;
    // In command-line order: program files for a run, submissions for --check, files or folders
    // for --lint.
    std::vector<std::string> files;
};

// Accepts the text only when all of it is a number that fits the type. For an unsigned type "12"
// gives 12, while "", "12x", " 12", "+12" and "-1" give nullopt, and so does 4294967296 for
// uint32_t.
template <typename Number> std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is not a digit, so "12x" is no error to
    // it; only comparing the end pointer catches the leftover. A value out of range comes back as
    // an error code.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Standard error could not be written while the trace went there.
class TraceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The help or the version, and the exit: 0 once written, 2 when standard output refuses it.
[[noreturn]] void printAndExit(const char* text) {
    std::cout << text;
    // The stream buffers the text, so a full disk may show only when the buffer is written out.
    // Without the flush the test below could pass and the exit status would be 0 for text that
    // never arrived.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "zuro-run: cannot write standard output: " << std::strerror(errno) << '\n';
        std::exit(exitCode(ExitStatus::Usage));
    }
    std::exit(exitCode(ExitStatus::Ok));
}

// Ends the process, so callers need no return after it: the code that follows a check may rely on
// the checked value being there.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "zuro-run: " << message << '\n' << kUsageText;
    std::exit(exitCode(ExitStatus::Usage));
}

// Reads the arguments from left to right, then checks the combination. Files and options may be
// mixed, and an option given twice keeps its last value. The first argument that settles the
// matter wins: "--help --bogus" prints the help and exits 0, "--bogus --help" is a usage error.
Options parseOptions(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" and an empty argument count as file names. After "--" everything does, so
        // "zuro-run -- -a.ZUR" can run a file whose name begins with a dash.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            printAndExit(kHelp);
        } else if (argument == "--version") {
            printAndExit("zuro-run " ZURO_VERSION "\n");
        } else if (argument == "--final") {
            options.final = true;
        } else if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--lint") {
            options.lint = true;
        } else if (argument == "--check" || argument == "--report" || argument == "--jobs" ||
                   argument == "--feedback") {
            if (i + 1 >= argc)
                usageError(argument + " needs a value");
            // The next argument is taken as the value whatever it looks like: "--check --lint"
            // names a task file "--lint" and does not turn lint on. Advancing i keeps the loop
            // from reading the value again as a file or an option.
            const std::string value = argv[++i];
            if (argument == "--check") {
                options.checkTask = value;
            } else if (argument == "--feedback") {
                if (value.empty())
                    usageError("--feedback needs a folder");
                options.feedback = value;
            } else if (argument == "--report") {
                options.report = reportFormatNamed(value);
                if (!options.report)
                    usageError("--report takes text, json, junit, tap or csv, not '" + value + "'");
            } else {
                options.jobs = parseNumber<unsigned>(value);
                // The empty optional is tested first, as the other two tests dereference it. "0"
                // parses well and is refused only here.
                if (!options.jobs || *options.jobs == 0 || *options.jobs > kMostJobs)
                    usageError("--jobs takes a number from 1 to " + std::to_string(kMostJobs) +
                               ", not '" + value + "'");
            }
        } else if (argument == "--seed" || argument == "--max-steps") {
            if (i + 1 >= argc)
                usageError(argument + " needs a number");
            const std::string value = argv[++i];
            if (argument == "--seed") {
                options.seed = parseNumber<uint32_t>(value);
                if (!options.seed)
                    usageError("--seed takes a number from 0 to 4294967295, not '" + value + "'");
            } else {
                options.maxSteps = parseNumber<uint64_t>(value);
                if (!options.maxSteps)
                    usageError("--max-steps takes a whole number, not '" + value + "'");
            }
        } else {
            usageError("unknown option '" + argument + "'");
        }
    }
    // Applies to all three modes, since --check and --lint also work on the list of files. --help
    // and --version have already exited by now.
    if (options.files.empty())
        usageError("no program file given");
    // The optionals are tested for presence, not value, so "--max-steps 0" beside --lint is
    // refused too.
    const bool runOptions = options.seed || options.maxSteps || options.final || options.trace;
    if (options.checkTask && options.lint)
        usageError("--check and --lint cannot be given together");
    // Both modes at once were refused above, so exactly one is set here and the message can name
    // it.
    if ((options.checkTask || options.lint) && runOptions)
        usageError("--seed, --max-steps, --final and --trace are options of a run, not of " +
                   std::string(options.lint ? "--lint" : "--check"));
    if (!options.checkTask && (options.report || options.jobs || options.feedback))
        usageError("--report, --jobs and --feedback are options of --check");
    return options;
}

// Runs the files on one machine, one window and one cycle, which is how cells and store lines
// carry over between runs. runAll goes through the files, runFile loads one and reports how it
// ended, and drive supplies the answers and collects the failures.
class Runner {
public:
    explicit Runner(const Options& options)
        : options_(options), window_(STDOUT_FILENO, options.final),
          cycle_(machine_, window_, seedSource(options)) {
        // Only --final reads the output area back after a run, in runFile.
        cycle_.output().keepLines(options.final);
        if (options.trace)
            cycle_.setBeforeStep([this] {
                // The program's earlier output waits in the window's buffer while standard error
                // is written directly. Without this flush a trace line would appear before the
                // output of the steps that came before it.
                window_.flush();
                // The line's text is the pupil's, as a file name is.
                std::cerr << terminalText(traceLine(machine_)) << '\n';
                if (!std::cerr)
                    throw TraceError(std::strerror(errno));
            });
    }

    // Runs every file in turn; stops at the first one that cannot be opened, runs out of
    // input or reaches the step limit.
    ExitStatus runAll() {
        ExitStatus status = ExitStatus::Ok;
        for (const std::string& file : options_.files) {
            const ExitStatus result = runFile(file);
            if (result != ExitStatus::Ok && result != ExitStatus::Failed)
                return result;
            // Ok and Failed are the only statuses left here, and Failed is the larger, so one
            // failed file marks the whole run: Failed then Ok gives 1. A status that stops the
            // loop replaces what was gathered: Failed then an unopenable file gives 2.
            status = std::max(status, result);
        }
        return status;
    }

private:
    // With --seed the mixed value is worked out once and handed out again on each call, so a file
    // listed twice starts both runs from the same seed.
    static std::function<uint32_t()> seedSource(const Options& options) {
        if (options.seed)
            return [seed = mixedSeed(*options.seed)] { return seed; };
        return clockSeed;
    }

    ExitStatus runFile(const std::string& file) {
        std::vector<std::string> program;
        try {
            program = programLines(readProgramFile(file));
        } catch (const ZuroError& error) {
            window_.flush();
            std::cerr << "zuro-run: " << terminalText(errorBoxText(error.message())) << '\n';
            return ExitStatus::Usage;
        }
        // The machine is not replaced between files; a fresh one here would lose the cells and
        // store lines the next program may count on.
        cycle_.runStart(std::move(program));
        const ExitStatus status = drive(file);
        // The area is printed also when the step limit or the end of input stopped the run, and
        // before the message that says so.
        if (options_.final)
            window_.printOutputArea(cycle_.output());
        window_.flush();
        if (status == ExitStatus::StepLimit)
            stopped(file, "the step limit of " + std::to_string(*options_.maxSteps) +
                              " steps stopped the run");
        if (status == ExitStatus::InputEnded)
            stopped(file, "standard input ended at an input request");
        return status;
    }

    // Answers come from standard input, line by line, each asked for with its prompt on
    // standard error; failures go to standard error as they come. Standard output is
    // flushed first, so that a terminal shows both in the order they were written.
    ExitStatus drive(const std::string& file) {
        ExitStatus status = ExitStatus::Ok;
        DrivePolicy policy;
        policy.answer = [this](std::string_view prompt) -> std::optional<std::string> {
            window_.flush();
            // One write: the prompt and its line break together.
            std::cerr << cp1251ToUtf8(prompt).append(1, '\n') << std::flush;
            std::string answer;
            // A last line without a line break still counts as an answer; getline fails only when
            // nothing at all is left to read.
            if (!std::getline(std::cin, answer))
                return std::nullopt;
            // Input with Windows line ends leaves a carriage return behind: "12\r" becomes "12".
            if (!answer.empty() && answer.back() == '\r')
                answer.pop_back();
            return utf8ToCp1251(answer);
        };
        // A failure is reported at the line its step started on, the line the trace shows
        // for that step, even when the step moved the counter before failing; a rejected
        // answer at the line of the step that asked for it.
        policy.failed = [&](int32_t line, const ZuroError& error) {
            window_.flush();
            std::cerr << terminalText(file) << ':' << line << ": "
                      << terminalText(errorBoxText(error.message())) << '\n';
            status = ExitStatus::Failed;
        };
        // Without --max-steps the limit is the largest 64-bit number, beyond the reach of a real
        // run, so runFile can take the number for its message from the option.
        policy.stepLimit = options_.maxSteps.value_or(UINT64_MAX);
        // The qualified name is needed: inside the class a plain drive means this method.
        switch (zuro::drive(cycle_, policy)) {
        // Returned in place of the gathered status: a run that had a failed step and then reached
        // the limit gives StepLimit, not Failed.
        case DriveEnd::StepLimit:
            return ExitStatus::StepLimit;
        case DriveEnd::AnswersEnded:
            return ExitStatus::InputEnded;
        case DriveEnd::Ended:
        case DriveEnd::Interrupted:
        case DriveEnd::BudgetSpent: // no budget is given
            break;
        }
        return status;
    }

    // Why the files after this one do not run.
    static void stopped(const std::string& file, const std::string& reason) {
        std::cerr << "zuro-run: " << terminalText(file) << ": " << reason << '\n';
    }

    // A reference to the Options in main, which must outlive the Runner. The order of the members
    // matters as well: cycle_ is built from machine_ and window_, so it has to be declared after
    // them.
    const Options& options_;
    Machine machine_;
    TerminalWindow window_;
    RunCycle cycle_;
};

} // namespace

int main(int argc, char** argv) {
    // Has to come before any input or output on the standard streams. From then on they no longer
    // share buffering with C stdio, so the two must not be mixed on one stream.
    std::ios::sync_with_stdio(false);
    const Options options = parseOptions(argc, argv);
    try {
        // Both grading modes return before a Runner exists, so neither builds its large machine.
        if (options.checkTask)
            return checkCommand(*options.checkTask, options.files,
                                options.report.value_or(ReportFormat::Text),
                                options.jobs.value_or(availableCores()), options.feedback);
        if (options.lint)
            return lintCommand(options.files);
        // The machine is large; it lives on the heap for the whole process.
        const auto runner = std::make_unique<Runner>(options);
        return exitCode(runner->runAll());
    } catch (const OutputError& error) {
        std::cerr << "zuro-run: cannot write standard output: " << error.what() << '\n';
        return exitCode(ExitStatus::Usage);
    } catch (const TraceError& error) {
        std::cerr << "zuro-run: cannot write standard error: " << error.what() << '\n';
        return exitCode(ExitStatus::Usage);
    } catch (const std::bad_alloc&) {
        std::cerr << "zuro-run: not enough memory\n";
        return exitCode(ExitStatus::Usage);
    }
}
