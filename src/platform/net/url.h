#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

// Percent-encodes every byte but the unreserved ones (letters, digits, '-', '.', '_', '~'), so
// the text can stand as one path segment or one query value whatever it holds.
std::string UrlEscape(std::string_view text);
// Undoes percent-encoding ('+' stays '+'); a '%' not followed by two hex digits stays as it is.
std::string UrlUnescape(std::string_view text);

using QueryParameters = std::vector<std::pair<std::string, std::string>>;
// "?a=1&b=%22x%22" from the pairs in order, names and values escaped; empty for no pairs.
std::string QueryString(const QueryParameters& parameters);

// The names joined with '/': "users/A/user_data".
std::string JoinPath(const std::vector<std::string>& names);

// True for an address of the form http://HOST... or https://HOST... without spaces or control
// characters.
bool IsHttpUrl(std::string_view url);

}  // namespace vantrel
