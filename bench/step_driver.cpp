// A bare driver for counting instructions per step under callgrind: runs one of the bench
// programs for the number of ticks given on the command line. Running it twice with
// different counts and subtracting removes the start-up cost from the figure. The ticks are
// made in batches, as the headless runs make them, or one call each, as the window's timer
// makes them.
//
//   step_driver TICKS [loop|counted|straight] [batch|tick]

#include "cp1251.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace zuro;

using NullWindow = testing::QuietWindow;

std::vector<std::string> program(const char* name) {
    std::vector<const char*> lines;
    if (std::strcmp(name, "counted") == 0) {
        lines = {"ЗАГ 1000000000", "* начало", "* пропуск", "МИН 1", "ЕСЛ 0", "ВВХ 4", "ВЫВ"};
    } else if (std::strcmp(name, "straight") == 0) {
        const char* const pattern[] = {"ПРИ 7",         "ПЕР 100", "УМН 3", "ЗАГ №100",
                                       "* комментарий", "МИН $1F", "НОН",   "ОЧТ"};
        for (int i = 0; i < kStoreLines - 1; ++i)
            lines.push_back(pattern[i % 8]);
    } else {
        lines = {"ПРИ 1", "ВВХ 1"};
    }
    std::vector<std::string> cp1251;
    for (const char* line : lines)
        cp1251.push_back(utf8ToCp1251(line));
    return cp1251;
}

// The straight program's run has ended: its counter goes back before line 1 and ticks are
// due again, with the lines as they were decoded.
void startOver(Machine& machine, RunCycle& cycle) {
    machine.lineCounter() = 0;
    cycle.restore({cycle.steps(), 0, RunState::Running});
}

} // namespace

int main(int argc, char** argv) {
    const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    const bool batch = argc <= 3 || std::strcmp(argv[3], "tick") != 0;
    auto machine = std::make_unique<Machine>();
    NullWindow window(program(argc > 2 ? argv[2] : "loop"));
    RunCycle cycle(*machine, window, [] { return 1u; });
    cycle.output().keepLines(false);
    cycle.runStart(window.editor);
    for (long done = 0; done < ticks;) {
        if (!cycle.ticksDue())
            startOver(*machine, cycle);
        if (batch) {
            done += static_cast<long>(cycle.tickMany(static_cast<uint64_t>(ticks - done)));
        } else {
            cycle.tick();
            ++done;
        }
    }
    std::printf("%ld ticks, AKK=%d\n", ticks, machine->AKK);
    return 0;
}
