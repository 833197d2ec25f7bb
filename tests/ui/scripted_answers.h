#pragma once

#include <QString>

#include <deque>
#include <optional>

// The answers a dialog gives in a test, one a showing; nothing left means cancel.
template <typename Answer> struct ScriptedAnswers {
    std::optional<QString> next() {
        ++showings;
        if (answers.empty())
            return std::nullopt;
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<Answer> answers;
    int showings = 0;
};
