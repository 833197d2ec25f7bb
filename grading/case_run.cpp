#include "case_run.h"

#include "blanks.h"
#include "cp1251.h"
#include "error.h"
#include "headless_driver.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_window.h"

#include <algorithm>
#include <optional>

namespace zuro {

namespace {

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(kBlanks) == std::string_view::npos;
}

std::size_t bytesOf(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    return bytes;
}

// The output area as the learner would see it at the end, the end message left out: its
// first lines up to a bound in lines and one in bytes, the rest only counted, and every
// line compared with the expected ones as it comes.
class CaseWindow : public RunWindow {
public:
    explicit CaseWindow(const TaskCase& taskCase)
        : comparison_(taskCase.output, taskCase.comparison, kBytesKeptBeyondExpected),
          keptLines_(taskCase.output.size() + kLinesKeptBeyondExpected),
          keptBytes_(bytesOf(taskCase.output) + kBytesKeptBeyondExpected) {}

    void appendLine(std::string_view line) override {
        ++areaLines_;
        comparison_.add(line);
        if (outputArea_.size() < keptLines_ && bytes_ < keptBytes_) {
            outputArea_.emplace_back(line.substr(0, keptBytes_ - bytes_));
            bytes_ += outputArea_.back().size();
        } else {
            nonBlankLinesCut_ |= !onlyBlanks(line);
        }
    }
    void clearOutput() override {
        outputArea_.clear();
        areaLines_ = 0;
        bytes_ = 0;
        nonBlankLinesCut_ = false;
        comparison_.clear();
    }

    // The kept lines in UTF-8, what the rest came to and where they differ.
    void fillOutput(CaseResult& result) const {
        result.output.clear();
        result.output.reserve(outputArea_.size());
        for (const std::string& line : outputArea_)
            result.output.push_back(cp1251ToUtf8(line));
        result.outputLines = areaLines_;
        result.nonBlankLinesCut = nonBlankLinesCut_;
        result.difference = comparison_.difference();
        result.gotCharacters = comparison_.gotCharacters();
    }

private:
    OutputComparison comparison_;
    std::size_t keptLines_;
    std::size_t keptBytes_;
    std::vector<std::string> outputArea_;
    std::size_t bytes_ = 0;
    uint64_t areaLines_ = 0;
    bool nonBlankLinesCut_ = false;
};

// What a run writes to the machine, put back when it is over, so that the next case finds
// the machine as at process start: empty store lines, every cell 0. Only a run start writes
// store lines, and only up to DLINA; only "ПЕР" writes cells, besides the counter. Noting
// each write would cost every step a call and keep the ticks out of their batch, so the
// store's lines tell instead: a line decoded has been performed, and a "ПЕР" with a number
// of its own wrote only that cell. One that takes its cell's number from a cell can have
// written any: then all 128 KB are cleared.
class MachineRestorer {
public:
    MachineRestorer(Machine& machine, StoreLines store) : machine_(machine), store_(store) {}
    MachineRestorer(const MachineRestorer&) = delete;
    MachineRestorer& operator=(const MachineRestorer&) = delete;
    ~MachineRestorer() {
        const int32_t written = std::min(machine_.DLINA, kStoreLines);
        if (onlyOwnCellsWritten(written)) {
            for (int32_t i = 1; i <= written; ++i)
                if (const DecodedLine& line = machine_.PROG.decoding(i); writesCell(line))
                    machine_.PAMYAT[static_cast<std::size_t>(line.number)] = 0;
            machine_.lineCounter() = 0;
        } else {
            machine_.PAMYAT.fill(0);
        }
        if (store_ == StoreLines::Cleared)
            clearStoreLines(machine_);
        machine_.AKK = 0;
        machine_.randomState = 0;
    }

private:
    static bool writesCell(const DecodedLine& line) {
        return line.command == static_cast<uint8_t>(Command::PER) &&
               line.value == DecodedLine::Value::Direct && line.number >= 0 &&
               line.number < kCellCount;
    }

    // Whether every cell the run wrote is named by a performed "ПЕР" line itself.
    bool onlyOwnCellsWritten(int32_t written) const {
        for (int32_t i = 1; i <= written; ++i) {
            const DecodedLine& line = machine_.PROG.decoding(i);
            if (line.command == static_cast<uint8_t>(Command::PER) &&
                line.value == DecodedLine::Value::Cell)
                return false;
        }
        return true;
    }

    Machine& machine_;
    StoreLines store_;
};

} // namespace

void clearStoreLines(Machine& machine) {
    for (int32_t i = 1; i <= std::min(machine.DLINA, kStoreLines); ++i)
        machine.PROG.write(i, {});
    machine.DLINA = 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint32_t caseSeed(const TaskCase& taskCase) {
    return mixedSeed(taskCase.seed);
}

class CaseRun::Run {
public:
    Run(Machine& machine, const std::vector<std::string>& program, const TaskCase& taskCase,
        const std::atomic<bool>* interrupt, StoreLines store)
        : taskCase_(taskCase), window_(taskCase),
          cycle_(machine, window_, [seed = caseSeed(taskCase)] { return seed; }) {
        restorer_.emplace(machine, store);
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
        const bool matches = !result.difference;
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
                 const TaskCase& taskCase, const std::atomic<bool>* interrupt, StoreLines store)
    : run_(std::make_unique<Run>(machine, program, taskCase, interrupt, store)) {}

CaseRun::~CaseRun() = default;

bool CaseRun::advance(uint64_t ticks) {
    return run_->advance(ticks);
}

CaseResult CaseRun::result() const {
    return run_->result();
}

} // namespace zuro
