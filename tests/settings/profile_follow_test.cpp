// Tests that the index kept through a batch of edits, by ProfileApplyEdits and by a save, is the index built anew.
#include "profile.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace {

ProfileFile FromText(std::string text) {
    ProfileFile profile;
    profile.Text = std::move(text);
    ProfileIndex(&profile);
    return profile;
}

// Key entries with the later copies at the end of each group in offset order: their order
// there is not kept (no lookup searches them), so two indices are compared without it.
std::vector<uint32_t> LaterCopiesInOrder(std::vector<uint32_t> keys) {
    constexpr uint32_t Later = uint32_t{1} << 31;
    for (auto run = keys.begin(); run != keys.end();) {
        run = std::find_if(run, keys.end(), [](uint32_t k) { return (k & Later) != 0; });
        const auto end = std::find_if(run, keys.end(), [](uint32_t k) { return (k & Later) == 0; });
        std::sort(run, end);
        run = end;
    }
    return keys;
}

// The profile's index equals that of its text indexed anew.
void ExpectFreshIndex(const ProfileFile& p) {
    const ProfileFile fresh = FromText(p.Text);
    ASSERT_EQ(p.SectionLines, fresh.SectionLines);
    ASSERT_EQ(LaterCopiesInOrder(p.KeyLines), LaterCopiesInOrder(fresh.KeyLines));
    ASSERT_EQ(p.Sections, fresh.Sections);
}

// A random text of lines that read in every way the reader knows, with line ends of every
// kind, a byte-order mark at times and later copies of sections and keys.
std::string RandomText(std::mt19937* random) {
    static const char* const Lines[] = {"[a]", "[B]",  "[ c ]", "k=1", "K=2", "j=x", "; c", "", "x", "=e", "[a]b]",
                                        "[A]", "n = 3 ", "[d",   "k=\"q\"", "  m=4", "\xEF\xBB\xBF[e]", "[\xC3\xA9]"};
    static const char* const Ends[] = {"\r\n", "\n", "\r"};
    std::string text = (*random)() % 8 == 0 ? "\xEF\xBB\xBF" : "";
    for (int i = 0, n = static_cast<int>((*random)() % 14); i < n; ++i) {
        const char* line = Lines[(*random)() % std::size(Lines)];
        text += line;
        if (i + 1 < n || (*random)() % 3) text += Ends[(*random)() % std::size(Ends)];
    }
    return text;
}

// A random batch of sets, key removals and section removals, new sections and keys among them.
void RandomEdits(std::mt19937* random, ProfileFile* p) {
    static const char* const Sections[] = {"a", "A", "b", "c", "d", "e", "\xC3\xA9", "New"};
    static const char* const Keys[] = {"k", "K", "j", "n", "m", "", "z", "Key"};
    static const char* const Values[] = {"1", " sp ", "\"q\"", "", "\xE2\x82\xAC", "\xE6\x9D\xB1"};  // 東: no ANSI byte
    for (int op = 0, ops = 1 + static_cast<int>((*random)() % 12); op < ops; ++op) {
        const char* section = Sections[(*random)() % std::size(Sections)];
        const unsigned kind = (*random)() % 6;
        const char* key = kind == 0 ? nullptr : Keys[(*random)() % std::size(Keys)];
        const char* value = kind <= 1 ? nullptr : Values[(*random)() % std::size(Values)];
        ProfileSetString(p, section, key, value);
    }
}

TEST(ProfileFollowEdits, ApplyingABatchGivesTheIndexBuiltAnew) {
    std::mt19937 random(9);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = RandomText(&random);
        ProfileFile p = FromText(text);
        RandomEdits(&random, &p);
        const std::string edited = ProfileText(p);
        ProfileApplyEdits(&p);
        ASSERT_EQ(p.Text, edited);
        SCOPED_TRACE("text: " + text + "\nedited: " + edited);
        ExpectFreshIndex(p);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A save in each encoding keeps the index through its edits, and holds what a load of the
// file it wrote holds.
TEST(ProfileFollowEdits, ASaveInEveryEncodingGivesTheIndexAndTextOfALoad) {
    char name[] = "/tmp/tavrin-follow-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string path = std::string(name) + "/Tavrin.ini";
    static const char* const Marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};  // ANSI or UTF-8, UTF-16LE, BE
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = RandomText(&random);
        const char* mark = Marks[random() % std::size(Marks)];
        if (mark[0] == '\xFF' || mark[0] == '\xFE') {  // the text in UTF-16 of that byte order
            const bool big = mark[0] == '\xFE';
            std::string wide = mark;  // ASCII widened byte by byte; other letters left out
            for (const unsigned char c : bytes) {
                if (c >= 0x80) continue;
                wide += big ? std::string{'\0', static_cast<char>(c)} : std::string{static_cast<char>(c), '\0'};
            }
            bytes = wide;
        } else {
            bytes = mark + bytes;
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ProfileFile p;
        ProfileLoad(path.c_str(), &p);
        if (p.Path.empty()) continue;  // did not decode without loss
        RandomEdits(&random, &p);
        ASSERT_TRUE(ProfileCommit(&p));
        SCOPED_TRACE(p.Text);
        ExpectFreshIndex(p);
        ProfileFile loaded;
        ASSERT_TRUE(ProfileLoad(path.c_str(), &loaded));
        ASSERT_EQ(p.Text, loaded.Text);
        if (::testing::Test::HasFatalFailure()) break;
    }
    std::filesystem::remove_all(name);
}

}  // namespace
