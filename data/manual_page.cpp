// Makes the HTML page of the manual from the help text (Windows-1251, as the viewer shows
// it): a contents that links to every section, the sections with their headings, and the
// examples as preformatted blocks. What it does not recognise becomes an ordinary
// paragraph, so new forms in the text never stop the build.
//
// Usage: zuro-manual-page HELP_TEXT PAGE

#include "cp1251.h"
#include "program_file.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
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

std::vector<std::string> cells(std::string_view row) {
    std::vector<std::string> found;
    constexpr std::string_view separator = " | ";
    for (std::size_t at = row.find(separator); at != std::string_view::npos;
         at = row.find(separator)) {
        found.emplace_back(row.substr(0, at));
        row.remove_prefix(at + separator.size());
    }
    found.emplace_back(row);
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

struct Section {
    std::string id;
    std::string title;
};

class Page {
public:
    explicit Page(std::vector<Paragraph> paragraphs) : paragraphs_(std::move(paragraphs)) {
        for (const Paragraph& paragraph : paragraphs_)
            if (isHeading(paragraph))
                sections_.push_back(
                    {"section-" + std::to_string(sections_.size() + 1), paragraph.front()});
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
                          "<title>" +
                          escaped(title) +
                          "</title>\n<style>\n"
                          "body { font-family: sans-serif; max-width: 48em; margin: 2em auto; "
                          "padding: 0 1em; line-height: 1.45; }\n"
                          "pre { background: #efe; border-left: 4px solid #080; padding: 0.5em "
                          "1em; }\n"
                          "nav ol { list-style: none; padding-left: 0; }\n"
                          "table { border-collapse: collapse; margin: 0.5em 0; }\n"
                          "caption { text-align: left; font-weight: bold; }\n"
                          "th, td { border: 1px solid #999; padding: 0.2em 0.6em; }\n"
                          "aside { background: #fee; border-left: 4px solid #c00; padding: 0.5em "
                          "1em; margin: 1em 0; }\n"
                          "</style>\n</head>\n<body>\n<h1>" +
                          escaped(title) + "</h1>\n";
        bool contentsShown = false;
        std::size_t section = 0;
        for (std::size_t i = first; i < paragraphs_.size(); ++i) {
            const Paragraph& paragraph = paragraphs_[i];
            if (isHeading(paragraph)) {
                if (!contentsShown) {
                    out += contents("");
                    contentsShown = true;
                }
                const Section& heading = sections_[section++];
                out += "<h2 id=\"" + heading.id + "\">" + escaped(heading.title) + "</h2>\n";
            } else if (const auto caption = contentsCaption(paragraph)) {
                out += contents(*caption);
                contentsShown = true;
            } else if (isStepTable(paragraph)) {
                out += stepTable(paragraph);
            } else if (isMistakeBox(paragraph)) {
                out += mistakeBox(paragraph);
            } else if (isExample(paragraph)) {
                out += "<pre>";
                for (const std::string& line : paragraph)
                    out += escaped(line) + "\n";
                out += "</pre>\n";
            } else {
                out += "<p>";
                for (std::size_t l = 0; l < paragraph.size(); ++l)
                    out += (l ? "<br>\n" : "") + escaped(paragraph[l]);
                out += "</p>\n";
            }
        }
        if (!contentsShown && !sections_.empty())
            out += contents("");
        return out + "</body>\n</html>\n";
    }

private:
    // A heading stands alone in its paragraph.
    static bool isHeading(const Paragraph& paragraph) {
        return paragraph.size() == 1 && isHeadingForm(paragraph.front());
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
        std::string out = "<nav>\n";
        if (!caption.empty())
            out += "<h2>" + escaped(caption) + "</h2>\n";
        out += "<ol>\n";
        for (const Section& section : sections_)
            out += "<li><a href=\"#" + section.id + "\">" + escaped(section.title) + "</a></li>\n";
        return out + "</ol>\n</nav>\n";
    }

    std::vector<Paragraph> paragraphs_;
    std::vector<Section> sections_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: zuro-manual-page HELP_TEXT PAGE\n", stderr);
        return 2;
    }
    try {
        const std::string text = zuro::cp1251ToUtf8(zuro::readProgramFile(argv[1]));
        const std::string page = Page(paragraphs(zuro::programLines(text))).html();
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
