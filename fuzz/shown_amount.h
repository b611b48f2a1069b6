#pragma once

#include <regex.h>

#include <string>

namespace fuzz {

// Whether `text` is an amount as the result boxes show it, under the pattern "#,000.00": an
// optional "-", then either exactly three integer digits (zeros in front fill them up) or a
// first group of one to three digits, not starting with 0, followed by groups of three after
// ",", then "." and exactly two decimals.
inline bool followsAmountPattern(const std::string& text) {
    static regex_t pattern;
    static const bool compiled =
        regcomp(&pattern, "^-?([0-9]{3}|[1-9][0-9]{0,2}(,[0-9]{3})+)\\.[0-9]{2}$",
                REG_EXTENDED | REG_NOSUB) == 0;
    return compiled && text.find('\0') == std::string::npos &&
           regexec(&pattern, text.c_str(), 0, nullptr, 0) == 0;
}

}  // namespace fuzz
