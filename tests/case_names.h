// Readable names for parameterised cases.  Without them ctest lists a case
// as the hex dump of its struct, which says nothing when it fails.
#ifndef HOMELOAN_TESTS_CASE_NAMES_H
#define HOMELOAN_TESTS_CASE_NAMES_H

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace case_names {

// How a character that gtest does not allow in a name is spelled.
inline std::string Spelling(unsigned char c) {
    static constexpr std::pair<char, const char*> kWords[] = {
        {' ', "sp"},    {'\t', "tab"},   {'\n', "lf"},    {'\r', "cr"},
        {'\v', "vt"},   {'\f', "ff"},    {'.', "dot"},    {',', "comma"},
        {'-', "minus"}, {'+', "plus"},   {'$', "dollar"}, {'=', "eq"},
        {'/', "slash"}, {'(', "lparen"}, {')', "rparen"}, {'_', "underscore"}};
    for (const auto& [character, word] : kWords)
        if (static_cast<unsigned char>(character) == c)
            return word;
    const char* hex = "0123456789ABCDEF";
    return std::string{'x', hex[c >> 4], hex[c & 15]};
}

// Turns text into a gtest name: ASCII letters and digits stay, and every
// other character becomes a word between underscores, so "-1.5" becomes
// "minus_1_dot_5".  Only odd pairs such as "." and "dot" can share a name,
// and gtest refuses to start when two cases of a suite do.  Texts too long
// to read are cut and get the case's index, so two that start alike still
// differ; a cut name is always longer than an uncut one.
inline std::string CaseName(std::string_view text, std::size_t index) {
    constexpr std::size_t kLongest = 64;
    std::string name;
    bool in_word = false;
    for (unsigned char c : text) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!name.empty() && !(plain && in_word))
            name += '_';
        if (plain)
            name += static_cast<char>(c);
        else
            name += Spelling(c);
        in_word = plain;
    }
    if (name.empty())
        return "empty";
    if (name.size() > kLongest) {
        name.resize(kLongest);
        if (name.back() == '_')
            name.pop_back();
        name += '_' + std::to_string(index);
    }
    return name;
}

// A double by its shortest exact text, so that neighbouring doubles such
// as 0.5 and 0.49999999999999994 get different names.
inline std::string NumberName(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return CaseName(std::string_view(text, static_cast<std::size_t>(end - text)), 0);
}

}  // namespace case_names

#endif
