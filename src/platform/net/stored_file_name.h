#pragma once

#include <string_view>

namespace vantrel {

// The file store's one rule for a file's name, kept by the server that stores the file and by
// the client that asks for it: 1 to 128 letters, digits, '_', '-' and '.', not starting with '.'
// and without "..", so a name can never leave its folder or hide as a temporary file.
bool IsStoredFileName(std::string_view name);

}  // namespace vantrel
