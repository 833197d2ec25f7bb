#pragma once

#include "case_result.h"
#include "task_file.h"

#include <optional>
#include <string>
#include <vector>

namespace zuro {

// The name of each submission's feedback file, in the submissions' order: the file's own
// name with ".txt" for ".ZUR" ("Иванов.ZUR" gives "Иванов.txt"). A character that no file
// system takes, a leading dot (a hidden file) and a name reserved on Windows are replaced
// or prefixed with "_", a name too long for a file system is cut, and a name that an
// earlier one already has, case apart, gets " (2)", " (3)"...: submissions of the same name
// in two folders get two files.
std::vector<std::string> feedbackFileNames(const std::vector<std::string>& submissionFiles);

// Writes each submission's feedback for the pupil (hidden cases withheld) to its file in
// `folder`, in UTF-8, creating the folder when it is missing. A file there of the same
// name is replaced; a symbolic link in its place is not followed. Returns the problems:
// "FILE: reason", one per file that could not be written.
std::vector<std::string> writeFeedbackFiles(const std::string& folder, const Task& task,
                                            const std::vector<SubmissionResult>& submissions);

// Creates the folder when it is missing; the reason when it cannot be.
std::optional<std::string> prepareFeedbackFolder(const std::string& folder);

} // namespace zuro
