// Fuzzes a whole run of the program.  Arguments, parameter file and typed
// answers all come from the data, laid out as
//
//   the first line          the arguments, separated by single blanks
//   then, up to "~~~\n"     the bytes of the parameter file
//   the rest                standard input
//
// Fuzzed arguments never name real paths.  Each run works in a private
// folder.  A file-name argument stands for the parameter file written
// there; one that starts with "/" for the folder itself, and one that
// starts with "!" for a file that does not exist.  A "-s" switch keeps its
// letter; a name glued to it stands for out.txt in the folder, or, when it
// starts with "/", for a file in a folder that does not exist, and when it
// starts with "!", for /dev/full.
//
// Standard output and standard error are sinks that keep what they get and
// fail after kOutputLimit bytes, and no file may grow beyond that either:
// a schedule of a trillion months must end as soon as its destination
// fails, and a run that does not is caught as a timeout.  A run that
// succeeds must print no figure as nan or infinity, on the screen or in
// its schedule file.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "homeloan.h"

namespace homeloan_fuzz {

namespace {

constexpr std::size_t kOutputLimit = 1 << 18;
constexpr std::size_t kMaxArgs = 16;
constexpr std::string_view kFileEnd = "~~~\n";

// An output stream buffer that accepts up to a limit and then refuses, as
// a full disk or a closed pipe would.
class Sink : public std::streambuf {
  public:
    explicit Sink(std::size_t limit) : left_(limit) {}
    std::string kept;

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::size_t want = static_cast<std::size_t>(n);
        if (want > left_) {
            left_ = 0;
            return 0;
        }
        left_ -= want;
        kept.append(s, want);
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (left_ == 0)
            return traits_type::eof();
        --left_;
        kept.push_back(traits_type::to_char_type(c));
        return c;
    }

  private:
    std::size_t left_;
};

// The private folder and the names that arguments are mapped to.  It is
// removed when the fuzzer exits normally.
struct Folder {
    std::string path;
    std::string param;    // the parameter file
    std::string missing;  // a file that is never created
    std::string out;      // the named schedule file
    std::string nowhere;  // a schedule file in a folder that does not exist

    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "homeloan-fuzz-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        Check(mkdtemp(buf.data()) != nullptr);
        path = buf.data();
        param = path + "/loan.txt";
        missing = path + "/missing.txt";
        out = path + "/out.txt";
        nowhere = path + "/nowhere/out.txt";

        // Writes past the limit fail with EFBIG instead of killing us.  Done
        // on the first run, after libFuzzer has set up its own handlers.
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur > kOutputLimit) {
            limit.rlim_cur = kOutputLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        signal(SIGXFSZ, SIG_IGN);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

std::string MapArgument(std::string_view token, const Folder& folder) {
    if (token.empty())
        return "";
    if (token[0] == '-') {
        if (token.size() < 2 || (token[1] != 's' && token[1] != 'S'))
            return std::string(token);  // a bad switch names nothing
        std::string arg(token.substr(0, 2));
        if (token.size() == 2)
            return arg;
        switch (token[2]) {
        case '/':
            return arg + folder.nowhere;
        case '!':
            return arg + "/dev/full";
        default:
            return arg + folder.out;
        }
    }
    switch (token[0]) {
    case '/':
        return folder.path;
    case '!':
        return folder.missing;
    default:
        return folder.param;
    }
}

// Whether a word of the text is nan or infinity, with or without a sign
// or a dollar before it, as a figure that is not one prints.
bool NamesNonFinite(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(start, end - start);
        if (!word.empty() && word[0] == '$')
            word.remove_prefix(1);
        if (!word.empty() && word[0] == '-')
            word.remove_prefix(1);
        if (word == "nan" || word == "inf" || word == "infinity")
            return true;
        at = end;
    }
    return false;
}

std::string ReadWhole(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

int RunOne(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::size_t line_end = rest.find('\n');
    std::string_view line = rest.substr(0, line_end);
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
    std::size_t file_end = rest.find(kFileEnd);
    std::string_view file = rest.substr(0, file_end);
    std::string_view typed =
        file_end == std::string_view::npos ? std::string_view() : rest.substr(file_end + 4);

    std::vector<std::string> args{"homeloan"};
    while (!line.empty() && args.size() <= kMaxArgs) {
        std::size_t blank = line.find(' ');
        args.push_back(MapArgument(line.substr(0, blank), folder));
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
        if (line.empty())
            args.push_back("");  // a trailing blank leaves an empty argument
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::FILE* f = std::fopen(folder.param.c_str(), "wb");
    Check(f != nullptr);
    Check(std::fwrite(file.data(), 1, file.size(), f) == file.size());
    Check(std::fclose(f) == 0);
    std::remove(folder.out.c_str());

    std::istringstream in{std::string(typed)};
    Sink screen_buf(kOutputLimit);
    Sink err_buf(kOutputLimit);
    std::ostream screen(&screen_buf);
    std::ostream err(&err_buf);
    std::tm now{};
    now.tm_year = 98;  // June 1998
    now.tm_mon = 5;
    now.tm_mday = 15;

    int status = homeloan::Run(static_cast<int>(args.size()), argv.data(), in, screen, err, now);
    Check(status == 0 || status == 2 || status == 3 || status == 4);
    if (status == 0)
        Check(!NamesNonFinite(screen_buf.kept) && !NamesNonFinite(ReadWhole(folder.out)));
    // The parameter file is only ever read.
    Check(ReadWhole(folder.param) == file);
    std::remove(folder.out.c_str());
    return 0;
}

}  // namespace homeloan_fuzz

#ifndef HOMELOAN_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return homeloan_fuzz::RunOne(data, size);
}
#endif
