// vantrel-server: the backend for many players.
#include <CLI/CLI.hpp>
#include <iostream>

#include "version.h"

int main(int argc, char** argv) {
  CLI::App cli{"vantrel-server: the Vantrel backend"};
  cli.set_version_flag("--version", std::string("vantrel-server ") + VANTREL_VERSION);
  CLI11_PARSE(cli, argc, argv);
  std::cout << "vantrel-server " << VANTREL_VERSION << ": the backend is not built yet\n";
  return 0;
}
