/*
 * Turns checked submissions into text files for pupils, one file per submission. The names for a
 * batch are chosen together, since a name depends on the ones before it; then each text is
 * rendered in the pupil's view and written. Failures travel back as text in an optional, where
 * nullopt means success, so one file that cannot be written does not stop the rest.
 */
#include "feedback_files.h"

#include "check.h"
#include "code_points.h"
#include "feedback.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace zuro {

namespace {

namespace fs = std::filesystem;

// Most file systems take names of 255 bytes; room is left for " (NNN)" and ".txt".
constexpr std::size_t kLongestStem = 200;

bool forbiddenInNames(char32_t code) {
    return code < 0x20 || code == 0x7F || isInvalidByte(code) ||
           std::u32string_view(U"/\\:*?\"<>|").find(code) != std::u32string_view::npos;
}

// Only the part before the first dot counts, whatever its case: "CON.backup" is compared as "con"
// and is reserved.
bool reservedOnWindows(std::string_view stem) {
    std::u32string lower = smallLetters(stem.substr(0, stem.find('.')));
    static const std::set<std::u32string> kReserved = {
        U"con",  U"prn",  U"aux",  U"nul",  U"com1", U"com2", U"com3", U"com4",
        U"com5", U"com6", U"com7", U"com8", U"com9", U"lpt1", U"lpt2", U"lpt3",
        U"lpt4", U"lpt5", U"lpt6", U"lpt7", U"lpt8", U"lpt9"};
    return kReserved.count(lower) > 0;
}

std::string safeStem(const std::string& submission) {
    std::string name = fs::path(submission).filename().string();
    // A path that ends in a slash has an empty file name, so the last folder's name is used:
    // "class/" gives "class".
    if (name.empty()) // "class/"
        name = fs::path(submission).parent_path().filename().string();
    if (isProgramName(name))
        name.resize(name.size() - 4);
    std::string stem;
    // Works by whole code points, so a letter of several bytes is taken or left out entire and the
    // limit never splits one. The limit counts bytes, not letters: 200 bytes hold 100 two-byte
    // Cyrillic letters.
    eachCodePoint(name, [&stem](char32_t code, std::string_view bytes) {
        if (stem.size() + bytes.size() <= kLongestStem)
            stem += forbiddenInNames(code) ? std::string_view("_") : bytes;
    });
    // Must come before the empty test below: a name of nothing but dots and blanks shrinks to
    // nothing here and then becomes "submission".
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    if (stem.empty() || stem == "." || stem == "..")
        return "submission";
    if (stem[0] == '.' || stem[0] == ' ' || stem[0] == '-' || reservedOnWindows(stem))
        stem.insert(0, 1, '_');
    return stem;
}

// The reason when the file cannot be written.
std::optional<std::string> writeFile(const std::string& path, std::string_view text) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_TRUNC drops the old text, so a shorter new one leaves no tail.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::optional<std::string> problem;
    // A write may take only part of the text, so `at` moves on by what was taken. An interrupted
    // call (EINTR) is repeated from the same place; another error ends the loop.
    for (std::size_t at = 0; at < text.size() && !problem;) {
        const ssize_t count = ::write(fd, text.data() + at, text.size() - at);
        if (count >= 0)
            at += static_cast<std::size_t>(count);
        else if (errno != EINTR)
            problem = std::strerror(errno);
    }
    // The descriptor is closed after a failed write too. An error on close counts as a failure,
    // but the earlier reason is kept if there is one.
    if (::close(fd) != 0 && !problem)
        problem = std::strerror(errno);
    return problem;
}

} // namespace

std::vector<std::string> feedbackFileNames(const std::vector<std::string>& submissionFiles) {
    std::vector<std::string> names;
    std::set<std::u32string> taken;
    for (const std::string& file : submissionFiles) {
        const std::string stem = safeStem(file);
        std::string name = stem + ".txt";
        // The insert both tests the name and claims it. "a/Test.ZUR" and "b/test.ZUR" give
        // "Test.txt" and "test (2).txt"; numbered names are claimed as well, so a later file
        // cannot get one of them again.
        for (int copy = 2; !taken.insert(smallLetters(name)).second; ++copy)
            name = stem + " (" + std::to_string(copy) + ").txt";
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> prepareFeedbackFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return error.message();
    // The path may exist and still be something other than a folder.
    if (!fs::is_directory(folder, error))
        return "not a folder";
    return std::nullopt;
}

std::vector<std::string> writeFeedbackFiles(const std::string& folder, const Task& task,
                                            const std::vector<SubmissionResult>& submissions) {
    std::vector<std::string> files;
    files.reserve(submissions.size());
    for (const SubmissionResult& submission : submissions)
        files.push_back(submission.file);
    const std::vector<std::string> names = feedbackFileNames(files);
    std::vector<std::string> problems;
    // names[i] belongs to submissions[i]: feedbackFileNames returns one name per file, in the same
    // order.
    for (std::size_t i = 0; i < submissions.size(); ++i)
        if (std::optional<std::string> problem =
                writeFeedbackFile(folder, names[i], task, submissions[i]))
            problems.push_back(std::move(*problem));
    return problems;
}

std::optional<std::string> writeFeedbackFile(const std::string& folder, const std::string& name,
                                             const Task& task, const SubmissionResult& submission) {
    const std::string path = (fs::path(folder) / name).string();
    const std::string text =
        feedbackText(submissionFeedback(task, submission, FeedbackView::Pupil));
    if (const std::optional<std::string> problem = writeFile(path, text))
        return path + ": " + *problem;
    return std::nullopt;
}

} // namespace zuro
