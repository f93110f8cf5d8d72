#pragma once

#include <CLI/CLI.hpp>

namespace vantrel {

// vantrel-tool map: look into map files and make one from a picture.
//   map info FILE   the map record as JSON ({"error": ...} and exit code 1 when it is refused)
//   map make PICTURE OUT.png --ppu N --start X,Y [--rope X,Y] --podium X,Y[,right]
//            --finish X1,Y1,X2,Y2
// Each command ends the program with its exit code when it has run.
void AddMapCommands(CLI::App& cli);

}  // namespace vantrel
