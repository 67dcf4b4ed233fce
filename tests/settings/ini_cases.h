// Read cases of the INI conventions as data: each case file's bytes, and the reads made of it.
//
// The bytes of every case are also kept as tests/settings/ini/<name>.ini, so that the same
// reads can be made by any profile reader, the platform's own included.
#pragma once
#include <cstddef>
#include <string_view>

// The bytes of a string literal, NULs inside it included.
template <size_t N>
constexpr std::string_view IniBytes(const char (&text)[N]) {
    // N counts the NUL that ends the literal, so one is taken off: "[s]\r\nk=last" gives N = 12
    // and a view of 11 bytes, and "" gives N = 1 and an empty view. The length has to come from N,
    // because a view built from the pointer alone would stop at the first NUL and cut the nul_byte
    // case off after "k=ab". The view points into the literal's static storage, so it stays valid
    // for the whole run.
    return std::string_view(text, N - 1);
}

// An entry and its file on disk are added or removed together: profile_test.cpp compares the
// number of .ini files with the size of the table, then each file's text with Bytes.
struct IniCaseFile {
    // Looked up by exact, case-sensitive comparison from the front of the table, so a second entry
    // of the same name would not be reached.
    const char* Name;  // the case, and the file's name without ".ini"
    // May hold NULs, so take its length from the view and do not pass data() on as a C string.
    std::string_view Bytes;
};

struct IniCaseRead {
    // A name missing from IniCaseFiles fails the test, and the read then runs on empty text.
    const char* File;      // the IniCaseFile read
    // Written without brackets. "" is looked up like another name and does not stand for the keys
    // before the first section.
    const char* Section;
    const char* Key;
    // "" means that the key is there with an empty value, which is not the same as nullptr.
    const char* Expected;  // the value read; nullptr: not found, so the read gives its fallback
};

// A hex escape takes in every hex digit behind it: "\xBFk" works because k is none, but a name
// starting with a digit or a to f would need the literal split there. In cr_mixed, "\n\r" is two
// line ends with an empty line between them, unlike "\r\n".
inline constexpr IniCaseFile IniCaseFiles[] = {
    {"case_insensitive", IniBytes("[Choice]\r\nFontFace=Arial\r\n")},
    {"blanks", IniBytes("  [  Event 0  ]  \r\n  Pos  =   10, 20   \r\n\tName\t=\tNew Year\t\r\n\r\n   \r\n"
                        "my key = inner blanks stay\r\n")},
    {"quotes", IniBytes("[q]\r\n"
                        "double=\"a b\"\r\n"
                        "single='a b'\r\n"
                        "mismatched=\"a b'\r\n"
                        "open=\"ab\r\n"
                        "inner=a\"b\"\r\n"
                        "spaced=  \" a \"  \r\n"
                        "empty=\"\"\r\n"
                        "lone=\"\r\n"
                        "twice=\"\"x\"\"\r\n")},
    {"comments", IniBytes("; a comment before any section\r\n"
                          "[c]\r\n"
                          "; hidden=1\r\n"
                          "   ;also=2\r\n"
                          "visible=1 ; not a comment\r\n"
                          "#hash=3\r\n")},
    {"crlf", IniBytes("[a]\r\nk=crlf\r\nj=next\r\n")},
    {"lf", IniBytes("[a]\nk=lf\nj=next\n")},
    {"mixed_line_ends", IniBytes("[a]\nk=lf\r\n[b]\r\nk=crlf\nj=next\r\n")},
    {"cr", IniBytes("[a]\rk=cr\rj=next\r")},
    {"cr_mixed", IniBytes("[Event0]\rMonth=Feb\rDay=03\r\nYear=2024\n\r[b]\r\rk=after blank\n\n\rj=last")},
    {"bom", IniBytes("\xEF\xBB\xBF[Choice]\r\nEvent=3\r\n")},
    {"bom_not_at_start", IniBytes("[a]\r\n\xEF\xBB\xBFk=v\r\n")},
    {"duplicate_sections", IniBytes("[s]\r\nk=first\r\n[t]\r\nx=1\r\n[S]\r\nk=second\r\nonly=second\r\n")},
    {"duplicate_keys", IniBytes("[s]\r\nk=first\r\nK=second\r\n")},
    {"keys_before_section", IniBytes("k=orphan\r\n=orphan\r\n[s]\r\nj=1\r\n")},
    {"missing_bracket", IniBytes("[s]\r\nk=1\r\n[t\r\nk=2\r\nj=3\r\n[u=v\r\n")},
    {"brackets_in_line", IniBytes("[a]b]\r\nk=1\r\n[c] ; trailing text\r\nk=2\r\n")},
    {"nul_byte", IniBytes("[s]\r\nk=ab\0cd\r\nq=\"x\0\"\r\nj=after\r\n")},
    {"empty_value", IniBytes("[s]\r\nk=\r\nblank=   \r\n")},
    {"no_final_newline", IniBytes("[s]\r\nk=last")},
    {"no_equals", IniBytes("[s]\r\njust text\r\nk=v\r\n")},
    {"equals_in_value", IniBytes("[s]\r\nk=a=b\r\n")},
    {"empty_file", IniBytes("")},
};

// Blanks are trimmed first, then one matching outer pair of quotes goes: ""x"" reads as "x", and a
// lone quote stays. A value is cut at a NUL before its quotes are looked at, so q in nul_byte
// keeps its opening quote. In missing_bracket, k=2 still belongs to [s], where the earlier k=1
// wins. A section name runs to the last ']' of its line, hence "a]b".
inline constexpr IniCaseRead IniCaseReads[] = {
    {"case_insensitive", "Choice", "FontFace", "Arial"},
    {"case_insensitive", "choice", "fontface", "Arial"},
    {"case_insensitive", "CHOICE", "FONTFACE", "Arial"},
    {"case_insensitive", "Choice", "Font", nullptr},
    {"case_insensitive", "Choic", "FontFace", nullptr},
    {"blanks", "Event 0", "Pos", "10, 20"},
    {"blanks", "Event 0", "Name", "New Year"},
    {"blanks", "Event 0", "my key", "inner blanks stay"},
    {"blanks", "Event0", "Pos", nullptr},
    {"quotes", "q", "double", "a b"},
    {"quotes", "q", "single", "a b"},
    {"quotes", "q", "mismatched", "\"a b'"},
    {"quotes", "q", "open", "\"ab"},
    {"quotes", "q", "inner", "a\"b\""},
    {"quotes", "q", "spaced", " a "},
    {"quotes", "q", "empty", ""},
    {"quotes", "q", "lone", "\""},
    {"quotes", "q", "twice", "\"x\""},
    {"comments", "c", "hidden", nullptr},
    {"comments", "c", "also", nullptr},
    {"comments", "c", "; hidden", nullptr},
    {"comments", "c", ";also", nullptr},
    {"comments", "c", "visible", "1 ; not a comment"},
    {"comments", "c", "#hash", "3"},
    {"crlf", "a", "k", "crlf"},
    {"crlf", "a", "j", "next"},
    {"lf", "a", "k", "lf"},
    {"lf", "a", "j", "next"},
    {"mixed_line_ends", "a", "k", "lf"},
    {"mixed_line_ends", "b", "k", "crlf"},
    {"mixed_line_ends", "b", "j", "next"},
    {"cr", "a", "k", "cr"},
    {"cr", "a", "j", "next"},
    {"cr_mixed", "Event0", "Month", "Feb"},
    {"cr_mixed", "Event0", "Day", "03"},
    {"cr_mixed", "Event0", "Year", "2024"},
    {"cr_mixed", "b", "k", "after blank"},
    {"cr_mixed", "b", "j", "last"},
    {"bom", "Choice", "Event", "3"},
    {"bom_not_at_start", "a", "k", nullptr},
    {"bom_not_at_start", "a", "\xEF\xBB\xBFk", "v"},
    {"duplicate_sections", "s", "k", "first"},
    {"duplicate_sections", "s", "only", nullptr},  // only the first copy is read
    {"duplicate_sections", "t", "x", "1"},
    {"duplicate_keys", "s", "k", "first"},
    {"keys_before_section", "s", "k", nullptr},
    {"keys_before_section", "s", "", nullptr},
    {"keys_before_section", "", "k", nullptr},
    {"keys_before_section", "s", "j", "1"},
    {"missing_bracket", "t", "k", nullptr},  // "[t" opens no section
    {"missing_bracket", "s", "k", "1"},
    {"missing_bracket", "s", "j", "3"},
    {"missing_bracket", "s", "[u", "v"},
    {"brackets_in_line", "a]b", "k", "1"},
    {"brackets_in_line", "a", "k", nullptr},
    {"brackets_in_line", "c", "k", "2"},
    {"nul_byte", "s", "k", "ab"},
    {"nul_byte", "s", "q", "\"x"},
    {"nul_byte", "s", "j", "after"},
    {"empty_value", "s", "k", ""},
    {"empty_value", "s", "blank", ""},
    {"no_final_newline", "s", "k", "last"},
    {"no_equals", "s", "just text", nullptr},
    {"no_equals", "s", "k", "v"},
    {"equals_in_value", "s", "k", "a=b"},
    {"equals_in_value", "s", "k=a", nullptr},
    {"empty_file", "s", "k", nullptr},
};
