#pragma once

#include <cstddef>
#include <string_view>

// A text field's cursor steps over a UTF-8 text as the desktop's text field takes them: over a
// base character and the marks that combine with it at once (a grapheme cluster), in the
// text's logical order, and the arrow keys in the direction of the field's text.
namespace scenario {

// Whether the text runs right to left: its first strong character outside an isolate (a
// letter of a right-to-left script, or the right-to-left mark) does. Digits and punctuation
// are no strong characters; an empty text runs left to right.
bool runsRightToLeft(std::string_view text);

// Where the cluster before the place `at` starts, and where the one after it ends.
std::size_t previousCluster(std::string_view text, std::size_t at);
std::size_t nextCluster(std::string_view text, std::size_t at);

}  // namespace scenario
