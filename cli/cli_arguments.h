// The words of a Windows command line, split as the Microsoft C runtime splits them for main.
#pragma once
#include <string>
#include <vector>

// Splits a UTF-16 command line (as GetCommandLineW gives it) into its arguments, the
// program's name first, each in UTF-8:
//   - the program's name ends at the first blank or tab outside quotes; its quotes are
//     dropped, and nothing in it is escaped;
//   - the other arguments are separated by blanks and tabs outside quotes; a quote starts or
//     ends a quoted part, and within one a doubled quote is a quote;
//   - 2n backslashes before a quote give n backslashes and the quote acts as above; 2n + 1 give
//     n backslashes and a quote of the text; backslashes before anything else stay as they are.
// An unpaired surrogate becomes U+FFFD.
std::vector<std::string> SplitCommandLine(const std::u16string& line);
