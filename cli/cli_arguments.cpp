// The words of a Windows command line, split as the Microsoft C runtime splits them for main.
#include "cli_arguments.h"
#include "unicode.h"

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A UTF-16 word in UTF-8 (each unit gives at most 3 bytes).
static std::string Utf8Of(const std::u16string& word) {
    std::string utf8(MaxUtf8BytesOfUnits(word.size()) + 1, '\0');
    utf8.resize(Utf16ToUtf8(word.c_str(), &utf8[0], utf8.size()));
    return utf8;
}

// The program's name: up to the first blank outside quotes; each quote starts or ends a
// quoted part and is dropped, and a backslash is only a backslash.
static size_t SplitProgramName(const std::u16string& line, std::u16string* name) {
    size_t i = 0;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == u'"') quoted = !quoted;
        else *name += line[i];
    }
    return i;
}

std::vector<std::string> SplitCommandLine(const std::u16string& line) {
    std::vector<std::string> words;
    std::u16string word;
    size_t i = SplitProgramName(line, &word);
    words.push_back(Utf8Of(word));
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        word.clear();
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            size_t slashes = 0;
            while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
            if (i < line.size() && line[i] == u'"') {
                word.append(slashes / 2, u'\\');
                if (slashes % 2 == 1) {
                    word += u'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    word += u'"';  // a doubled quote within a quoted part
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(slashes, u'\\');
                if (slashes == 0) word += line[i++];
            }
        }
        words.push_back(Utf8Of(word));
    }
    return words;
}
