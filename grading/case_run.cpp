#include "case_run.h"

#include "cp1251.h"
#include "error.h"
#include "headless_driver.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_window.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace zuro {

namespace {

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The output area as the check compares it, the end message left out: its first `kept`
// lines, the rest only counted.
class CaseWindow : public RunWindow {
public:
    explicit CaseWindow(std::size_t kept) : kept_(kept) {}

    void appendLine(std::string_view line) override {
        ++areaLines_;
        if (outputArea_.size() < kept_)
            outputArea_.emplace_back(line);
        else
            nonBlankLinesCut_ |= !onlyBlanks(line);
    }
    void clearOutput() override {
        outputArea_.clear();
        areaLines_ = 0;
        nonBlankLinesCut_ = false;
    }

    // The kept lines in UTF-8, and what the rest came to.
    void fillOutput(CaseResult& result) const {
        result.output.clear();
        result.output.reserve(outputArea_.size());
        for (const std::string& line : outputArea_)
            result.output.push_back(cp1251ToUtf8(line));
        result.outputLines = areaLines_;
        result.nonBlankLinesCut = nonBlankLinesCut_;
    }

private:
    std::size_t kept_;
    std::vector<std::string> outputArea_;
    uint64_t areaLines_ = 0;
    bool nonBlankLinesCut_ = false;
};

// What a run writes to the machine, put back when it is over, so that the next case finds
// the machine as at process start: empty store lines, every cell 0. Only a run start writes
// store lines, and only up to DLINA. The cells are cleared in one pass of 128 KB: noting
// each write of "ПЕР" would cost every step a call and keep the ticks out of their batch.
class MachineRestorer {
public:
    explicit MachineRestorer(Machine& machine) : machine_(machine) {}
    MachineRestorer(const MachineRestorer&) = delete;
    MachineRestorer& operator=(const MachineRestorer&) = delete;
    ~MachineRestorer() {
        for (int32_t i = 1; i <= std::min(machine_.DLINA, kStoreLines); ++i)
            machine_.PROG.write(i, {});
        machine_.PAMYAT.fill(0);
        machine_.DLINA = 0;
        machine_.AKK = 0;
        machine_.randomState = 0;
    }

private:
    Machine& machine_;
};

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

} // namespace

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint32_t caseSeed(const TaskCase& taskCase) {
    return mixedSeed(taskCase.seed);
}

class CaseRun::Run {
public:
    Run(Machine& machine, const std::vector<std::string>& program, const TaskCase& taskCase,
        const std::atomic<bool>* interrupt)
        : taskCase_(taskCase), window_(taskCase.output.size() + kLinesKeptBeyondExpected),
          cycle_(machine, window_, [seed = caseSeed(taskCase)] { return seed; }) {
        restorer_.emplace(machine);
        cycle_.output().keepLines(false);
        policy_.answer = [this](std::string_view) -> std::optional<std::string> {
            if (answered_ == taskCase_.input.size())
                return std::nullopt;
            return utf8ToCp1251(taskCase_.input[answered_++]);
        };
        // The first failure is the one the pupil has to mend; the run goes on after it.
        policy_.failed = [this](int32_t line, const ZuroError& error) {
            if (failure_)
                return;
            failure_ = errorBoxText(error.message());
            failureLine_ = line;
        };
        policy_.stepLimit = taskCase.steps;
        policy_.interrupt = interrupt;
        // Loading a long program counts toward the time limit as its steps do.
        const auto start = std::chrono::steady_clock::now();
        cycle_.runStart(program);
        seconds_ = secondsSince(start);
    }

    // Drives the run on; true once it is over.
    bool advance(uint64_t ticks) {
        if (end_)
            return true;
        policy_.tickBudget = ticks;
        const auto start = std::chrono::steady_clock::now();
        DriveEnd end = drive(cycle_, policy_);
        seconds_ += secondsSince(start);
        if (end == DriveEnd::BudgetSpent && seconds_ < taskCase_.seconds)
            return false;
        if (end == DriveEnd::BudgetSpent) {
            cycle_.stop();
            end = DriveEnd::Interrupted;
        }
        restorer_.reset();
        end_ = end;
        return true;
    }

    CaseResult result() const {
        const DriveEnd end = end_.value_or(DriveEnd::Interrupted);
        CaseResult result;
        result.seconds = seconds_;
        result.steps = cycle_.steps();
        window_.fillOutput(result);
        result.answersAsked = answered_;
        const bool matches = !firstDifference(taskCase_.output, result.output, taskCase_.comparison,
                                              result.nonBlankLinesCut);
        if (failure_) {
            result.status = CaseStatus::Error;
            result.message = failure_;
            result.line = failureLine_;
            return result;
        }
        if (end == DriveEnd::Ended) {
            result.status = matches ? CaseStatus::Pass : CaseStatus::Wrong;
            return result;
        }
        if (cycle_.stepLine() > 0)
            result.line = cycle_.stepLine();
        switch (end) {
        case DriveEnd::StepLimit:
            result.status = CaseStatus::Steps;
            result.message =
                "the step limit of " + std::to_string(taskCase_.steps) + " steps stopped the run";
            break;
        case DriveEnd::Interrupted:
            result.status = CaseStatus::Time;
            result.message =
                "the time limit of " + secondsText(taskCase_.seconds) + " s stopped the run";
            break;
        default:
            result.status = CaseStatus::Input;
            result.prompt = cp1251ToUtf8(cycle_.output().prompt());
            result.message = "no answer left for the input request \"" + result.prompt + "\" (" +
                             std::to_string(taskCase_.input.size()) + " given)";
            break;
        }
        return result;
    }

private:
    const TaskCase& taskCase_;
    CaseWindow window_;
    RunCycle cycle_;
    std::optional<MachineRestorer> restorer_; // until the case is over
    DrivePolicy policy_;
    std::optional<std::string> failure_;
    int32_t failureLine_ = 0;
    std::size_t answered_ = 0;
    double seconds_ = 0;
    std::optional<DriveEnd> end_;
};

CaseRun::CaseRun(Machine& machine, const std::vector<std::string>& program,
                 const TaskCase& taskCase, const std::atomic<bool>* interrupt)
    : run_(std::make_unique<Run>(machine, program, taskCase, interrupt)) {}

CaseRun::~CaseRun() = default;

bool CaseRun::advance(uint64_t ticks) {
    return run_->advance(ticks);
}

CaseResult CaseRun::result() const {
    return run_->result();
}

} // namespace zuro
