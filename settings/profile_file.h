// The record of one settings file in memory, which the index, the edits and the profile's
// operations share: its bytes, their index, the pending edits and the file's stamp.
#pragma once
#include "profile_batch.h"  // the record of pending edits, which a ProfileFile holds
#include "store/store_platform.h"
#include "text_encoding.h"
#include <cstdint>
#include <string>
#include <vector>

// A file in memory: its bytes and their index (see profile_index.h), and the pending edits.
struct ProfileFile {
    std::string Path;
    std::string Text;                    // the file's bytes, as last indexed
    std::vector<uint32_t> SectionLines;  // offset of the closing ']' of each section line, in file order
    std::vector<uint32_t> KeyLines;      // offset of each key name in a section, grouped by section in file
                                         // order; in the first copy of each section sorted by name, ties
                                         // in file order, behind them the later copies known as such
                                         // while indexing (marked by the top bit)
    std::vector<uint32_t> Sections;      // the first copy of each section name (into SectionLines), by name
    ProfileEdits Edits;                  // not yet applied to Text
    TextEncoding Encoding = TextEncoding::Ansi;  // the file's, which a save writes again
    std::string LineEnd;                 // the line end new lines take: empty for Text's first (CRLF if
                                         // none); kept when edits are applied, as the file's own
    std::string Problem;                 // why the load failed, in a few words; empty when it did not
    FileStamp Stamp{};                   // the file as read (or as saved, Text with the edits)
};
