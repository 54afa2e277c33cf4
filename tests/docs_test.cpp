// The samples in README.md, in the documents under doc/ and in the manual
// page, checked against real runs of the built program; the links between
// the documents; and the manual page's width on an 80-column terminal.
//
// What counts as a sample:
// - in README.md and doc/*.md, every fenced code block;
// - in doc/homeloan.1, every block between .EX or .nf and .EE or .fi, with
//   its roff escapes turned back into text.
// Each block is then one of three kinds:
// - A session: its first line starts with "$ ".  Every "$ " line is a
//   command, and the lines up to the next one are all it printed.  The
//   command runs under /bin/sh in a scratch folder, and its whole output
//   must match.  Only homeloan and a few plain tools are on its PATH, so a
//   sample can run nothing else.
// - A parameter file: only empty lines, ";" comments and KEYWORD=value
//   lines.  The program must accept it.
// - Anything else (build commands, the synopsis) must not show a line the
//   program prints, so that no output escapes the check by its layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e.h"

namespace {

namespace fs = std::filesystem;

struct Block {
    std::string doc;  // "readme", "manual", or "doc_" and the name of a doc/*.md
    int line = 0;     // line of the block's first text line in its document
    std::vector<std::string> lines;
    std::string error;  // why the block could not be read, if it could not
};

void PrintTo(const Block& b, std::ostream* os) { *os << b.doc << ':' << b.line; }

std::string Source(const std::string& name) {
    return e2e::ScratchDir::ReadFile(std::string(HOMELOAN_SOURCE_DIR) + "/" + name);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<Block> MarkdownBlocks(const std::string& text, const std::string& doc) {
    std::vector<Block> blocks;
    bool inside = false;
    std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("```", 0) == 0) {
            inside = !inside;
            if (inside)
                blocks.push_back(Block{doc, static_cast<int>(i) + 2, {}, {}});
        } else if (inside) {
            blocks.back().lines.push_back(lines[i]);
        }
    }
    if (inside)
        blocks.back().error = "the code block is never closed";
    return blocks;
}

// Turns one line of a roff sample block back into the text it shows.  Only
// the escapes a sample needs are known; any other one makes the block fail
// rather than be compared wrongly.
std::string RoffText(const std::string& line, std::string& error) {
    static const std::map<std::string, std::string> kSpecial = {
        {"aq", "'"}, {"dq", "\""}, {"rs", "\\"}, {"ti", "~"}, {"ha", "^"}, {"ga", "`"}};
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        char c = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c == '-' || c == 'e' || c == ' ') {
            text += c == 'e' ? '\\' : c;
            ++i;
        } else if (c == '&' || c == '%') {
            ++i;
        } else if (c == '(' && i + 3 < line.size() && kSpecial.count(line.substr(i + 2, 2)) == 1) {
            text += kSpecial.at(line.substr(i + 2, 2));
            i += 3;
        } else if (c == 'f' && i + 2 < line.size() &&
                   std::string("BIRP").find(line[i + 2]) != std::string::npos) {
            i += 2;
        } else {
            error = "unknown escape in: " + line;
            return text;
        }
    }
    return text;
}

std::vector<Block> RoffBlocks(const std::string& text) {
    std::vector<Block> blocks;
    bool inside = false;
    std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!inside && (line == ".EX" || line == ".nf")) {
            inside = true;
            blocks.push_back(Block{"manual", static_cast<int>(i) + 2, {}, {}});
        } else if (inside && (line == ".EE" || line == ".fi")) {
            inside = false;
        } else if (inside) {
            Block& b = blocks.back();
            if (!line.empty() && (line[0] == '.' || line[0] == '\''))
                b.error = "a request inside a sample block: " + line;
            else if (b.error.empty())
                b.lines.push_back(RoffText(line, b.error));
        }
    }
    if (inside)
        blocks.back().error = "the block is never closed";
    return blocks;
}

// README.md first, then doc/*.md by name.  Each is named by an id that
// can go into a test's name: "readme", or "doc_" and the file's stem.
std::vector<std::pair<std::string, std::string>> MarkdownDocuments() {
    std::vector<std::pair<std::string, std::string>> docs = {{"readme", "README.md"}};
    std::vector<std::string> names;
    for (const fs::directory_entry& e :
         fs::directory_iterator(std::string(HOMELOAN_SOURCE_DIR) + "/doc"))
        if (e.path().extension() == ".md")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string id = "doc_" + fs::path(name).stem().string();
        std::replace(id.begin(), id.end(), '-', '_');
        docs.emplace_back(id, "doc/" + name);
    }
    return docs;
}

std::vector<Block> AllBlocks() {
    std::vector<Block> blocks;
    for (const auto& [id, path] : MarkdownDocuments()) {
        std::vector<Block> more = MarkdownBlocks(Source(path), id);
        blocks.insert(blocks.end(), more.begin(), more.end());
    }
    std::vector<Block> manual = RoffBlocks(Source("doc/homeloan.1"));
    blocks.insert(blocks.end(), manual.begin(), manual.end());
    return blocks;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool IsSession(const Block& b) { return !b.lines.empty() && StartsWith(b.lines[0], "$ "); }

// Blanks before a keyword are let through here so that the program, not
// this guess, rejects such a line.
bool IsParameterFile(const Block& b) {
    bool any_setting = false;
    for (const std::string& line : b.lines) {
        if (line.empty() || line[0] == ';')
            continue;
        std::string::size_type key = line.find_first_not_of(" \t");
        std::string::size_type eq = line.find('=');
        if (eq == std::string::npos || key == eq)
            return false;
        for (std::string::size_type i = key; i < eq; ++i)
            if (!std::isalpha(static_cast<unsigned char>(line[i])) && line[i] != ' ')
                return false;
        any_setting = true;
    }
    return any_setting;
}

// The prompts, as printed: on a terminal each is followed by the typed
// answer and the Enter that ends it.
const std::array<std::string, 6> kPrompts = {"Mortgage Amount: $", "Annual Interest: ",
                                             "Number of Months: ", "Monthly Payment: $",
                                             "Start Month : ",     "Start Year: "};

// What the program itself prints, from a sample shown on a terminal: the
// typed answers go to standard input, and each prompt is left without the
// answer and the line end that the terminal echoed.  The answers are found
// in the dialogue, the lines between the banner's empty line and the next
// empty line.
struct Replay {
    std::string input;
    std::string output;
    std::string error;
};

Replay FromTerminal(const std::vector<std::string>& shown) {
    Replay r;
    const std::string banner = e2e::kBanner.substr(0, e2e::kBanner.find('\n'));
    bool has_dialogue = shown.size() >= 2 && shown[0] == banner && shown[1].empty();
    std::size_t i = 0;
    if (has_dialogue) {
        r.output = banner + "\n\n";
        for (i = 2; i < shown.size() && !shown[i].empty(); ++i) {
            const std::string& line = shown[i];
            bool matched = false;
            for (const std::string& prompt : kPrompts) {
                std::string bare = prompt.substr(0, prompt.find_last_not_of(' ') + 1);
                if (StartsWith(line, prompt) || line == bare) {
                    r.input += line.size() > prompt.size() ? line.substr(prompt.size()) : "";
                    r.input += '\n';
                    r.output += prompt;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                r.error = "not a prompt with its answer: " + line;
                return r;
            }
        }
    }
    for (; i < shown.size(); ++i)
        r.output += shown[i] + "\n";
    return r;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A terminal shows a tab up to the next multiple of eight columns.
std::string ExpandTabs(const std::string& text) {
    std::string out;
    std::size_t column = 0;
    for (char c : text) {
        if (c == '\t') {
            do {
                out += ' ';
                ++column;
            } while (column % 8 != 0);
        } else {
            out += c;
            column = c == '\n' ? 0 : column + 1;
        }
    }
    return out;
}

// A folder for one session: `work` is where the commands run, with the
// example files reachable as examples/, and `bin` is the whole PATH.
class SessionDir {
  public:
    SessionDir() {
        fs::create_directory(root_.path() / "bin");
        fs::create_directory(root_.path() / "work");
        fs::create_symlink(HOMELOAN_BIN, root_.path() / "bin" / "homeloan");
        for (const char* tool : {"cat", "head", "tail"})
            for (const char* dir : {"/usr/bin/", "/bin/"})
                if (fs::exists(std::string(dir) + tool) && !fs::exists(root_.path() / "bin" / tool))
                    fs::create_symlink(std::string(dir) + tool, root_.path() / "bin" / tool);
        fs::create_directory_symlink(std::string(HOMELOAN_SOURCE_DIR) + "/examples",
                                     root_.path() / "work" / "examples");
    }

    // Runs one command line under /bin/sh; standard output and standard
    // error are captured together, in order, as a terminal would show them.
    std::string Run(const std::string& command, const std::string& input) const {
        e2e::ScratchDir io;
        std::string in_path = io.Write("stdin", input);
        std::string out_path = io / "out";
        std::string cwd = (root_.path() / "work").string();
        std::string path_var = "PATH=" + (root_.path() / "bin").string();
        std::vector<std::string> args = {"sh", "-c", command};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::array<char*, 2> envp = {path_var.data(), nullptr};

        pid_t pid = fork();
        if (pid < 0)
            std::abort();
        if (pid == 0) {
            int in = open(in_path.c_str(), O_RDONLY);
            int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0)
                _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve("/bin/sh", argv.data(), envp.data());
            _exit(127);
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        return e2e::ScratchDir::ReadFile(out_path);
    }

  private:
    e2e::ScratchDir root_;
};

// The manual page names the examples where the package installs them; here
// they are read from the source tree.
std::string Local(std::string command) {
    const std::string installed = "/usr/share/doc/homeloan/examples/";
    for (std::string::size_type at; (at = command.find(installed)) != std::string::npos;)
        command.replace(at, installed.size(), "examples/");
    return command;
}

// Standard input is the terminal unless the command redirects or pipes it.
bool ReadsTheTerminal(const std::string& command) {
    if (command.find('<') != std::string::npos)
        return false;
    for (std::string::size_type i = 0; i < command.size(); ++i) {
        if (command[i] != '|')
            continue;
        if (i + 1 < command.size() && command[i + 1] == '|')
            ++i;  // "||" runs a second command; it is no pipe
        else
            return false;
    }
    return true;
}

void CheckSession(const Block& b) {
    SessionDir dir;
    for (std::size_t i = 0; i < b.lines.size();) {
        std::string command = b.lines[i].substr(2);
        SCOPED_TRACE("command: " + command);
        std::vector<std::string> shown;
        for (++i; i < b.lines.size() && !StartsWith(b.lines[i], "$ "); ++i)
            shown.push_back(b.lines[i]);
        ASSERT_FALSE(!command.empty() && command.back() == '\\')
            << "a command must fit on one line";
        Replay replay;
        if (ReadsTheTerminal(command))
            replay = FromTerminal(shown);
        else
            replay.output = Join(shown);
        ASSERT_EQ(replay.error, "");
        EXPECT_EQ(ExpandTabs(dir.Run(Local(command), replay.input)), replay.output);
    }
}

void CheckParameterFile(const Block& b) {
    e2e::ScratchDir dir;
    std::string file = dir.Write("sample.txt", Join(b.lines));
    e2e::Result r = e2e::Run({file}, "", dir.path().string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
}

// Beginnings of the lines the program prints.
const std::vector<std::string> kOutputStarts = {
    "Homeloan parameter", "Mortgage Amount:", "Annual Interest:",
    "Number of Months:",  "Monthly Payment:", "Start Month",
    "Start Year:",        "ERROR!",           "WARNING",
    "Syntax: Homeloan",   "Date  ",           "The mortgage will",
    "homeloan: "};

class DocBlock : public testing::TestWithParam<Block> {};

TEST_P(DocBlock, MatchesTheProgram) {
    const Block& b = GetParam();
    ASSERT_EQ(b.error, "");
    if (IsSession(b)) {
        CheckSession(b);
    } else if (IsParameterFile(b)) {
        CheckParameterFile(b);
    } else {
        for (const std::string& line : b.lines)
            for (const std::string& start : kOutputStarts)
                EXPECT_FALSE(StartsWith(line, start))
                    << "program output outside a \"$ \" session cannot be checked: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, DocBlock, testing::ValuesIn(AllBlocks()),
                         [](const testing::TestParamInfo<Block>& info) {
                             return info.param.doc + "_line_" + std::to_string(info.param.line);
                         });

// Guards the extraction itself: a change of markup, or a document moved or
// renamed, that hid every session from it would otherwise pass unnoticed.
TEST(DocSamples, EachDocumentHasSessions) {
    for (const char* doc : {"readme", "manual", "doc_computing", "doc_naive"}) {
        bool found = false;
        for (const Block& b : AllBlocks())
            found = found || (b.doc == doc && IsSession(b));
        EXPECT_TRUE(found) << doc;
    }
}

// A small manual page with a fault of each kind the extraction must catch.
TEST(DocSamples, RoffTextIsReadOrRefused) {
    std::vector<Block> blocks = RoffBlocks(
        ".PP\n.EX\n$ printf \\(aqa\\en\\(aq | homeloan \\-x\n.EE\n"
        ".nf\n\\fBbold\\fR \\(bu\n.fi\n"
        ".EX\n.in 0\n.EE\n");
    ASSERT_EQ(blocks.size(), 3U);
    EXPECT_EQ(blocks[0].error, "");
    EXPECT_EQ(blocks[0].lines, std::vector<std::string>{"$ printf 'a\\n' | homeloan -x"});
    EXPECT_NE(blocks[1].error, "");  // \(bu is not a character a sample shows
    EXPECT_NE(blocks[2].error, "");
}

// The answers typed on a terminal become standard input, and the output is
// what remains of the screen without them.
TEST(DocSamples, TerminalAnswersAreTakenFromTheDialogue) {
    Replay r = FromTerminal({"Homeloan parameter calculation program version 1.10", "",
                             "Mortgage Amount: $", "Annual Interest: 7.5", "Number of Months:", "",
                             "ERROR! - x"});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.input, "\n7.5\n\n");
    EXPECT_EQ(r.output, e2e::kBanner + "Mortgage Amount: $Annual Interest: Number of Months: " +
                            "\nERROR! - x\n");
    EXPECT_NE(FromTerminal(
                  {"Homeloan parameter calculation program version 1.10", "", "Monthly Payment $5"})
                  .error,
              "");
}

// The anchor a heading gets on the forges that show these documents: lower
// case, blanks turned into hyphens, other punctuation dropped.
std::string Anchor(const std::string& heading) {
    std::string text = heading.substr(heading.find_first_not_of('#'));
    std::string anchor;
    for (char c : text.substr(text.find_first_not_of(' '))) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

// The links of a Markdown document, outside its code blocks, whose target
// is not a file of the source tree or not a heading of it.  `path` is the
// document's path from the source folder, which relative links start from;
// `read` gives the text of another document by such a path, or nothing when
// there is none.
template <typename Read>
std::vector<std::string> BrokenLinks(const std::string& path, const std::string& text, Read read) {
    std::vector<std::string> broken;
    std::vector<std::string> lines = Lines(text);
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (StartsWith(lines[i], "```"))
            inside = !inside;
        if (inside)
            continue;
        for (std::string::size_type at = 0; (at = lines[i].find("](", at)) != std::string::npos;) {
            std::string::size_type end = lines[i].find(')', at);
            std::string target = lines[i].substr(at + 2, end - at - 2);
            at = end;
            if (target.find("://") != std::string::npos)
                continue;
            std::string file = target.substr(0, target.find('#'));
            std::string anchor =
                target.find('#') == std::string::npos ? "" : target.substr(target.find('#') + 1);
            std::string where =
                file.empty() ? path
                             : (fs::path(path).parent_path() / file).lexically_normal().string();
            std::string place = path + ":" + std::to_string(i + 1) + ": " + target;
            std::optional<std::string> linked = read(where);
            if (!linked) {
                broken.push_back(place + " (no such file)");
                continue;
            }
            bool found = anchor.empty();
            bool fenced = false;
            for (const std::string& line : Lines(*linked)) {
                fenced = StartsWith(line, "```") ? !fenced : fenced;
                found = found || (!fenced && StartsWith(line, "#") && Anchor(line) == anchor);
            }
            if (!found)
                broken.push_back(place + " (no such heading)");
        }
    }
    return broken;
}

std::optional<std::string> SourceIfAny(const std::string& path) {
    if (!fs::is_regular_file(std::string(HOMELOAN_SOURCE_DIR) + "/" + path))
        return std::nullopt;
    return Source(path);
}

// A moved section leaves links behind; each must still lead somewhere.
TEST(DocLinks, EachLinkFindsItsFileAndHeading) {
    for (const auto& [id, path] : MarkdownDocuments())
        for (const std::string& fault : BrokenLinks(path, Source(path), SourceIfAny))
            ADD_FAILURE() << fault;
}

// A small pair of documents with a fault of each kind the check must catch.
TEST(DocLinks, BrokenLinksAreFound) {
    auto read = [](const std::string& path) -> std::optional<std::string> {
        if (path == "README.md")
            return std::string("# homeloan\n## The schedule\n```\n## In code\n```\n");
        if (path == "doc/a.md")
            return std::string("# A\n### Start-up, and `links`\n");
        return std::nullopt;
    };
    std::string text =
        "[ok](../README.md#the-schedule) [ok](a.md#start-up-and-links) [ok](#a) "
        "[web](https://example.org/x.md)\n"
        "[gone](b.md) [no heading](../README.md#usage)\n"
        "[in code](../README.md#in-code)\n"
        "```\n[not a link](nowhere.md)\n```\n";
    EXPECT_EQ(BrokenLinks("doc/a.md", text, read),
              (std::vector<std::string>{"doc/a.md:2: b.md (no such file)",
                                        "doc/a.md:2: ../README.md#usage (no such heading)",
                                        "doc/a.md:3: ../README.md#in-code (no such heading)"}));
}

// Counts characters, not bytes: groff writes typographic hyphens and quotes
// in UTF-8.
std::size_t Columns(const std::string& line) {
    std::size_t n = 0;
    for (char c : line)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

TEST(ManualPage, FitsEightyColumns) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "groff is not installed";
    std::string command = "groff -man -Tutf8 -rLL=80n -P-cbou '" +
                          std::string(HOMELOAN_SOURCE_DIR) + "/doc/homeloan.1' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    std::array<char, 4096> buf{};
    for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;)
        text.append(buf.data(), n);
    ASSERT_EQ(pclose(pipe), 0);
    std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 100U);  // the page was rendered, not just its title
    for (const std::string& line : lines)
        EXPECT_LE(Columns(line), 80U) << line;
}

}  // namespace
