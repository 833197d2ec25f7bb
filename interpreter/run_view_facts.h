#pragma once

#include "learner_session.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// What the windows show but do not decide, for the desktop and the page alike: the editor's
// first place, the machine view's captions, row limit and refresh, the run's keys and the run
// window's place.
namespace zuro {

// Where the editor first stands, in the toolkit's pixels (the page's CSS pixels), before it
// is fitted to its screen.
struct WindowPlace {
    int left;
    int top;
};
inline constexpr WindowPlace kEditorDesignPlace{347, 260};

// The machine view's captions (UTF-8), with %1 and %2 where its figures go.
struct MachineViewTexts {
    // The headings over its two lists.
    static constexpr std::string_view kCellsHeading = "ЯЧЕЙКИ, НОВЫЕ СВЕРХУ";
    static constexpr std::string_view kLinesHeading = "СТРОКИ × РАЗ";
    static constexpr std::string_view kCounter = "СЧЁТЧИК %1: %2";
    static constexpr std::string_view kAccumulator = "АККУМУЛЯТОР %1";
    static constexpr std::string_view kSteps = "ШАГОВ %1";
    // %1 is the pace's caption (paceCaption()), %2 kPaused or nothing.
    static constexpr std::string_view kPace = "ТЕМП %1%2";
    static constexpr std::string_view kPaused = " · ПАУЗА";
    static constexpr std::string_view kCellRow = "%1 = %2";
    static constexpr std::string_view kLineRow = "%1 × %2";
    // The last row of a list that holds more than it shows: how many more.
    static constexpr std::string_view kMoreRows = "… ЕЩЁ %1";
    // The most rows either list shows.
    static constexpr std::size_t kListRows = 1000;
};

// At most this often the machine view follows a running program.
inline constexpr int kMachineViewRefreshMilliseconds = 33;

// A key of the run, by the name a browser gives it (KeyboardEvent.key); the desktop maps
// its own keys to the same names.
struct LearnerKeyName {
    std::string_view name;
    LearnerKey key;
    // Shift with it selects in the output area, so it is then none of the run's; "+" is a
    // shifted key on most layouts.
    bool shiftSelects;
};

inline constexpr std::array<LearnerKeyName, 7> kLearnerKeyNames = {{
    {"+", LearnerKey::Faster, false},
    {"=", LearnerKey::Faster, false},
    {"-", LearnerKey::Slower, false},
    {" ", LearnerKey::Pause, true},
    {"ArrowRight", LearnerKey::StepForward, true},
    {"ArrowLeft", LearnerKey::StepBack, true},
    {"Escape", LearnerKey::Close, false},
}};

// The run's key of that name, pressed with Shift or not; nothing for a key that is none of
// the run's.
constexpr std::optional<LearnerKey> learnerKeyNamed(std::string_view name, bool shifted) {
    for (const LearnerKeyName& entry : kLearnerKeyNames)
        if (entry.name == name)
            return shifted && entry.shiftSelects ? std::nullopt : std::optional(entry.key);
    return std::nullopt;
}

// The run window opens this far right of the editor and below it (above, as it is
// negative), in screen pixels.
struct RunWindowOffset {
    int right;
    int down;
};
inline constexpr RunWindowOffset kRunWindowOffset{50, -50};

} // namespace zuro
