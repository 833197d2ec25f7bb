// Makes the HTML page of the manual from the help text (Windows-1251, as the viewer shows
// it): a contents that links to every section, the sections with their headings and a link
// back, the examples with the program and the output as blocks of their own, a predicted
// output folded, exercises and answers linked both ways, and a print style that keeps
// examples, tables and boxes whole. What it does not recognise becomes an ordinary
// paragraph, so new forms in the text never stop the build.
//
// Usage: zuro-manual-page HELP_TEXT PAGE [TASKS_URL]
// TASKS_URL (default "tasks/") is where the page finds the course's task files, as seen from
// the page: an exercise to write a program links to TASKS_URL followed by "5.3.toml".

#include "cp1251.h"
#include "program_file.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Paragraph = std::vector<std::string>; // its lines, in UTF-8

std::string escaped(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Lower-case Cyrillic letters take the lead bytes 0xD0 0xB0-0xBF and 0xD1 0x80-0x8F (ё is
// 0xD1 0x91) in UTF-8; Latin ones are ASCII.
bool hasLowerCase(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 'a' && byte <= 'z')
            return true;
        if (i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if ((byte == 0xD0 && next >= 0xB0 && next <= 0xBF) ||
                (byte == 0xD1 && next >= 0x80 && next <= 0x9F))
                return true;
        }
    }
    return false;
}

// "N. TITLE" with the title in capitals: the form of a section heading and of its line in
// the contents. A numbered step of an exercise has small letters.
bool isHeadingForm(std::string_view line) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    return digits > 0 && startsWith(line.substr(digits), ". ") && line.size() > digits + 2 &&
           !hasLowerCase(line);
}

// A line "ПРИМЕР ...:" opens an example, which runs to the end of its paragraph.
bool isExample(const Paragraph& paragraph) {
    const std::string& first = paragraph.front();
    return startsWith(first, "ПРИМЕР") && first.back() == ':';
}

// "ТАБЛИЦА ШАГОВ:" opens a table of a run's steps: a line of column names, then a row a
// line, the cells parted by " | ".
bool isStepTable(const Paragraph& paragraph) {
    return paragraph.size() >= 2 && paragraph.front() == "ТАБЛИЦА ШАГОВ:";
}

// "ЧАСТАЯ ОШИБКА: title" opens a box that warns of a usual mistake.
constexpr std::string_view kMistakeMark = "ЧАСТАЯ ОШИБКА:";
bool isMistakeBox(const Paragraph& paragraph) {
    return startsWith(paragraph.front(), kMistakeMark);
}

// The cells of a row, without the blanks that line the columns up in the viewer.
std::vector<std::string> cells(std::string_view row) {
    std::vector<std::string> found;
    auto add = [&found](std::string_view cell) {
        const std::size_t last = cell.find_last_not_of(' ');
        found.emplace_back(last == std::string_view::npos ? std::string_view()
                                                          : cell.substr(0, last + 1));
    };
    constexpr std::string_view separator = " | ";
    for (std::size_t at = row.find(separator); at != std::string_view::npos;
         at = row.find(separator)) {
        add(row.substr(0, at));
        row.remove_prefix(at + separator.size());
    }
    add(row);
    return found;
}

std::string stepTable(const Paragraph& paragraph) {
    std::string out = "<table>\n<caption>" + escaped(paragraph.front()) + "</caption>\n";
    for (std::size_t l = 1; l < paragraph.size(); ++l) {
        const char* cell = l == 1 ? "th" : "td";
        out += "<tr>";
        for (const std::string& text : cells(paragraph[l]))
            out += std::string("<") + cell + ">" + escaped(text) + "</" + cell + ">";
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

std::string mistakeBox(const Paragraph& paragraph) {
    std::string out = "<aside><strong>" + escaped(paragraph.front()) + "</strong>";
    for (std::size_t l = 1; l < paragraph.size(); ++l)
        out += "<br>\n" + escaped(paragraph[l]);
    return out + "</aside>\n";
}

std::vector<Paragraph> paragraphs(const std::vector<std::string>& lines) {
    std::vector<Paragraph> found;
    Paragraph current;
    for (const std::string& line : lines) {
        if (line.find_first_not_of(" \t") == std::string::npos) {
            if (!current.empty())
                found.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    if (!current.empty())
        found.push_back(std::move(current));
    return found;
}

// The prompt that keeps a predicted example's output out of sight in the viewer; the page
// folds that output instead.
constexpr std::string_view kPredictPrompt = "Сначала подумай, потом смотри ниже.";
constexpr std::string_view kOutputMark = "НА ЭКРАНЕ";
constexpr std::string_view kAnswerMark = "ВВЕСТИ:";
constexpr std::string_view kErrorMark = "ОКНО ОШИБКИ:";

bool isOutputTitle(std::string_view line) {
    return startsWith(line, kOutputMark) && line.back() == ':';
}

// Paragraphs that tell how to move about in the viewer. The page has its own ways, so the
// first of them says those instead and the rest are left out.
struct ViewerOnly {
    std::string_view start;
    std::string_view onThePage; // empty: left out
};
constexpr ViewerOnly kViewerOnly[] = {
    {"Как листать справку",
     "На этой странице у содержания есть ссылки на разделы, после каждого раздела — ссылка "
     "«К содержанию», у каждого упражнения — ссылка на ответ, а у ответа — на упражнение. "
     "Слово на странице ищут поиском браузера."},
    {"Shift со стрелками", ""},
    {"Как найти раздел.", ""},
    {"Как найти слово.", ""},
    {"СПРАВКА:", "СТРАНИЦА: ссылки содержания — к разделам, «К содержанию» — назад."},
    {"ПОИСК В СПРАВКЕ:", ""},
};

const ViewerOnly* viewerOnly(const Paragraph& paragraph) {
    for (const ViewerOnly& known : kViewerOnly)
        if (startsWith(paragraph.front(), known.start))
            return &known;
    return nullptr;
}

// "Упражнение 5.3. ..." or "Ответ 5.3. ...": the number, "5.3", or "".
std::string numberAfter(std::string_view line, std::string_view word) {
    if (!startsWith(line, word))
        return {};
    line.remove_prefix(word.size());
    std::size_t end = 0;
    bool dot = false;
    while (end < line.size() &&
           ((line[end] >= '0' && line[end] <= '9') || (line[end] == '.' && !dot && end > 0))) {
        dot = dot || line[end] == '.';
        ++end;
    }
    if (!dot || end < 3 || end >= line.size() || line[end] != '.' || line[end - 1] == '.')
        return {};
    return std::string(line.substr(0, end));
}

std::string anchorOf(std::string_view kind, std::string number) {
    for (char& c : number)
        if (c == '.')
            c = '-';
    return std::string(kind) + "-" + number;
}

// An example's parts: the header line, the program, the answers to type, the error
// messages and the output area's lines with their title.
struct Example {
    std::string header;
    std::vector<std::string> program;
    std::vector<std::string> answers;
    std::vector<std::string> errors;
    std::string outputTitle;
    std::vector<std::string> output;
};

Example exampleOf(const Paragraph& paragraph) {
    Example example{paragraph.front(), {}, {}, {}, {}, {}};
    enum { Program, Errors, Output } part = Program;
    for (std::size_t l = 1; l < paragraph.size(); ++l) {
        const std::string& line = paragraph[l];
        if (part != Output && isOutputTitle(line)) {
            part = Output;
            example.outputTitle = line;
        } else if (part == Program && line == kErrorMark) {
            part = Errors;
        } else if (part == Program && startsWith(line, kAnswerMark)) {
            example.answers.push_back(line);
        } else if (part == Output) {
            example.output.push_back(line);
        } else if (part == Errors) {
            example.errors.push_back(line);
        } else {
            example.program.push_back(line);
        }
    }
    return example;
}

std::string block(std::string_view cssClass, const std::vector<std::string>& lines) {
    std::string out = "<pre class=\"" + std::string(cssClass) + "\">";
    for (std::size_t l = 0; l < lines.size(); ++l)
        out += (l ? "\n" : "") + escaped(lines[l]);
    return out + "</pre>\n";
}

// The labels stand outside the blocks, so copying the program copies nothing a learner
// must not type.
std::string label(std::string_view text) {
    return "<p class=\"label\">" + escaped(text) + "</p>\n";
}

std::string outputPart(const Example& example) {
    return example.outputTitle.empty()
               ? std::string()
               : label(example.outputTitle) + block("output", example.output);
}

std::string exampleHtml(const Example& example, const Example* folded) {
    std::string out = "<div class=\"example\">\n" + label(example.header);
    if (!example.program.empty())
        out += block("program", example.program);
    for (const std::string& answer : example.answers)
        out += label(answer);
    if (!example.errors.empty())
        out += label(kErrorMark) + block("errors", example.errors);
    out += outputPart(example);
    if (folded)
        out += "<details><summary>Проверь себя</summary>\n" + outputPart(*folded) + "</details>\n";
    return out + "</div>\n";
}

// "раздел 6", "разделе 11", "разделы 1–7": each number a link to its section.
std::string withSectionLinks(const std::string& html, std::size_t sections) {
    static const std::regex reference("((?:Р|р)аздел(?:ах|ом|а|е|ы|у)?) ([0-9]+)(?:–([0-9]+))?");
    std::string out;
    auto link = [&](const std::string& number) {
        const unsigned long n = std::stoul(number);
        return n >= 1 && n <= sections ? "<a href=\"#section-" + number + "\">" + number + "</a>"
                                       : number;
    };
    auto at = html.cbegin();
    for (std::sregex_iterator match(html.begin(), html.end(), reference), end; match != end;
         ++match) {
        out.append(at, (*match)[0].first);
        out += (*match)[1].str() + " " + link((*match)[2].str());
        if ((*match)[3].matched)
            out += "–" + link((*match)[3].str());
        at = (*match)[0].second;
    }
    out.append(at, html.cend());
    return out;
}

struct Section {
    std::string number;
    std::string title;
};

class Page {
public:
    Page(std::vector<Paragraph> paragraphs, std::string tasksUrl)
        : paragraphs_(std::move(paragraphs)), tasksUrl_(std::move(tasksUrl)) {
        for (const Paragraph& paragraph : paragraphs_)
            if (isHeading(paragraph))
                sections_.push_back(
                    {paragraph.front().substr(0, paragraph.front().find('.')), paragraph.front()});
    }

    std::string html() const {
        std::string title = "ЗУРО";
        std::size_t first = 0;
        // A first paragraph of one line in capitals is the manual's title.
        if (!paragraphs_.empty() && paragraphs_[0].size() == 1 &&
            !hasLowerCase(paragraphs_[0][0]) && !isHeading(paragraphs_[0])) {
            title = paragraphs_[0][0];
            first = 1;
        }
        std::string out = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">\n<title>" +
                          escaped(title) + "</title>\n<style>\n" + std::string(kStyle) +
                          "</style>\n</head>\n<body>\n<h1>" + escaped(title) + "</h1>\n";
        bool contentsShown = false;
        bool inSection = false;
        for (std::size_t i = first; i < paragraphs_.size(); ++i) {
            const Paragraph& paragraph = paragraphs_[i];
            if (isHeading(paragraph)) {
                if (!contentsShown) {
                    out += contents("");
                    contentsShown = true;
                }
                if (inSection)
                    out += kSectionEnd;
                const Section& heading = sectionOf(paragraph.front());
                out +=
                    "<section id=\"section-" + heading.number + "\"" +
                    (heading.title.find(kCheatSheet) != std::string::npos ? " class=\"cheat-sheet\""
                                                                          : "") +
                    ">\n<h2>" + escaped(heading.title) + "</h2>\n";
                inSection = true;
            } else if (const auto caption = contentsCaption(paragraph)) {
                out += contents(*caption);
                contentsShown = true;
            } else if (const ViewerOnly* viewer = viewerOnly(paragraph)) {
                if (!viewer->onThePage.empty())
                    out += "<p>" + escaped(viewer->onThePage) + "</p>\n";
            } else if (isStepTable(paragraph)) {
                out += stepTable(paragraph);
            } else if (isMistakeBox(paragraph)) {
                out += withSectionLinks(mistakeBox(paragraph), sections_.size());
            } else if (paragraph.front() == kSummaryMark) {
                out += summary(paragraph);
            } else if (isExample(paragraph)) {
                const Example example = exampleOf(paragraph);
                // A predicted example: the program, the prompt, then the output.
                if (example.outputTitle.empty() && i + 2 < paragraphs_.size() &&
                    paragraphs_[i + 1] == Paragraph{std::string(kPredictPrompt)} &&
                    isOutputTitle(paragraphs_[i + 2].front())) {
                    const Paragraph& shown = paragraphs_[i + 2];
                    Example folded;
                    folded.outputTitle = shown.front();
                    folded.output.assign(shown.begin() + 1, shown.end());
                    out += exampleHtml(example, &folded);
                    i += 2;
                } else {
                    out += exampleHtml(example, nullptr);
                }
            } else {
                out += prose(paragraph);
            }
        }
        if (inSection)
            out += kSectionEnd;
        if (!contentsShown && !sections_.empty())
            out += contents("");
        return out + "</body>\n</html>\n";
    }

private:
    static constexpr std::string_view kCheatSheet = "ШПАРГАЛКА";
    static constexpr std::string_view kSummaryMark = "Коротко:";
    static constexpr std::string_view kStarMark = "Со звёздочкой";
    static constexpr std::string_view kSectionEnd =
        "<p class=\"to-contents\"><a href=\"#contents\">К содержанию</a></p>\n</section>\n";
    static constexpr std::string_view kStyle =
        "body { font-family: sans-serif; max-width: 48em; margin: 2em auto; padding: 0 1em; "
        "line-height: 1.45; }\n"
        "pre { background: #efe; border-left: 4px solid #080; padding: 0.5em 1em; margin: 0; "
        "white-space: pre-wrap; }\n"
        "pre.output { background: #f4f4f4; border-left-color: #888; }\n"
        "pre.errors { background: #fee; border-left-color: #c00; }\n"
        ".example { margin: 1em 0; }\n"
        ".label { margin: 0.5em 0 0.2em; font-size: 0.9em; color: #555; user-select: none; }\n"
        "details { margin-top: 0.4em; }\n"
        "summary { cursor: pointer; color: #060; }\n"
        "nav ol { list-style: none; padding-left: 0; }\n"
        "table { border-collapse: collapse; margin: 0.5em 0; }\n"
        "caption { text-align: left; font-weight: bold; }\n"
        "th, td { border: 1px solid #999; padding: 0.2em 0.6em; }\n"
        "aside { background: #fee; border-left: 4px solid #c00; padding: 0.5em 1em; margin: "
        "1em 0; }\n"
        "aside.summary { background: #eef; border-left-color: #44a; }\n"
        "aside.summary ul { margin: 0.3em 0; padding-left: 1.2em; }\n"
        ".exercise a, .answer a { font-size: 0.9em; margin-left: 0.5em; }\n"
        ".to-contents { font-size: 0.9em; }\n"
        "@media print {\n"
        "  body { max-width: none; margin: 0; font-size: 11pt; }\n"
        "  a { color: inherit; text-decoration: none; }\n"
        "  .to-contents, .exercise a, .answer a { display: none; }\n"
        "  .example, pre, table, aside, details, .exercise { break-inside: avoid; }\n"
        "  h2, h3, .label { break-after: avoid; }\n"
        "  section.cheat-sheet { break-before: page; break-inside: avoid; font-size: 10pt; }\n"
        "}\n";

    // A heading stands alone in its paragraph.
    static bool isHeading(const Paragraph& paragraph) {
        return paragraph.size() == 1 && isHeadingForm(paragraph.front());
    }

    const Section& sectionOf(const std::string& title) const {
        for (const Section& section : sections_)
            if (section.title == title)
                return section;
        return sections_.front();
    }

    // The text's own contents: a paragraph of headings' lines, with a caption line before
    // them or without one. Returns the caption ("" for none).
    std::optional<std::string> contentsCaption(const Paragraph& paragraph) const {
        const std::size_t start = isSectionTitle(paragraph.front()) ? 0 : 1;
        if (paragraph.size() - start < 2)
            return std::nullopt;
        for (std::size_t l = start; l < paragraph.size(); ++l)
            if (!isSectionTitle(paragraph[l]))
                return std::nullopt;
        return start ? paragraph.front() : std::string();
    }

    bool isSectionTitle(const std::string& line) const {
        for (const Section& section : sections_)
            if (section.title == line)
                return true;
        return false;
    }

    std::string contents(const std::string& caption) const {
        std::string out = "<nav id=\"contents\">\n";
        if (!caption.empty())
            out += "<h2>" + escaped(caption) + "</h2>\n";
        out += "<ol>\n";
        for (const Section& section : sections_)
            out += "<li><a href=\"#section-" + section.number + "\">" + escaped(section.title) +
                   "</a></li>\n";
        return out + "</ol>\n</nav>\n";
    }

    std::string text(const Paragraph& paragraph, std::size_t from = 0) const {
        std::string out;
        for (std::size_t l = from; l < paragraph.size(); ++l)
            out += (l > from ? "<br>\n" : "") + escaped(paragraph[l]);
        return withSectionLinks(out, sections_.size());
    }

    std::string summary(const Paragraph& paragraph) const {
        std::string out =
            "<aside class=\"summary\"><strong>" + escaped(paragraph.front()) + "</strong>\n<ul>\n";
        for (std::size_t l = 1; l < paragraph.size(); ++l) {
            std::string_view item = paragraph[l];
            if (startsWith(item, "— "))
                item.remove_prefix(std::string_view("— ").size());
            out += "<li>" + withSectionLinks(escaped(item), sections_.size()) + "</li>\n";
        }
        return out + "</ul></aside>\n";
    }

    // Exercises and answers link to each other; an exercise to write a program links to its
    // task, which checks it.
    std::string prose(const Paragraph& paragraph) const {
        const std::string& first = paragraph.front();
        if (paragraph.size() == 1 && startsWith(first, "Ответы к разделу "))
            return "<h3>" + text(paragraph) + "</h3>\n";
        if (const std::string number = numberAfter(first, "Упражнение "); !number.empty()) {
            std::string out = "<p class=\"exercise\" id=\"" + anchorOf("exercise", number) + "\">" +
                              text(paragraph) + " <a href=\"#" + anchorOf("answer", number) +
                              "\">Ответ</a>";
            const std::string_view rest = std::string_view(first).substr(
                std::string_view("Упражнение ").size() + number.size() + 2);
            if (startsWith(rest, "Напиши") || startsWith(rest, "Проект"))
                out += " <a class=\"task\" href=\"" + tasksUrl_ + number +
                       ".toml\">Задание для проверки</a>";
            return out + "</p>\n";
        }
        if (const std::string number = numberAfter(first, "Ответ "); !number.empty())
            return "<p class=\"answer\" id=\"" + anchorOf("answer", number) + "\">" +
                   text(paragraph) + " <a href=\"#" + anchorOf("exercise", number) +
                   "\">К упражнению</a></p>\n";
        if (startsWith(first, kStarMark))
            return "<p class=\"star\">★ " + text(paragraph) + "</p>\n";
        return "<p>" + text(paragraph) + "</p>\n";
    }

    std::vector<Paragraph> paragraphs_;
    std::vector<Section> sections_;
    std::string tasksUrl_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("Usage: zuro-manual-page HELP_TEXT PAGE [TASKS_URL]\n", stderr);
        return 2;
    }
    try {
        const std::string text = zuro::cp1251ToUtf8(zuro::readProgramFile(argv[1]));
        const std::string page =
            Page(paragraphs(zuro::programLines(text)), argc == 4 ? argv[3] : "tasks/").html();
        std::ofstream out(argv[2], std::ios::binary);
        out << page;
        out.close();
        if (!out) {
            std::fprintf(stderr, "zuro-manual-page: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zuro-manual-page: %s\n", failure.what());
        return 1;
    }
    return 0;
}
