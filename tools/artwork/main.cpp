// Regenerates the committed images:
//   veloria_artwork icons FONT.ttf OUTDIR
//   veloria_artwork sky OUT.png [SEED]
//   veloria_artwork appicon OUTDIR
//   veloria_artwork fit IN.png WIDTH HEIGHT LEFT TOP RIGHT BOTTOM OUT.pixels

#include <cstdio>
#include <exception>
#include <string>

#include "tools/artwork/artwork.h"

namespace {

// Used when sky is given no SEED, so runs without a seed repeat the same image.
constexpr unsigned DefaultSkySeed = 20240611;

int Usage() {
  std::fputs(
      "usage: veloria_artwork icons FONT.ttf OUTDIR | sky OUT.png [SEED] | appicon OUTDIR\n"
      "       | fit IN.png WIDTH HEIGHT LEFT TOP RIGHT BOTTOM OUT.pixels\n",
      stderr);
  // Status 2 means wrong arguments, as distinct from 1 for a failure while writing.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Every command needs the command word and at least one argument. The exact count is checked for
  // each command below.
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  // Exceptions from the writers land in the catch below and give status 1. So do std::stoi or
  // std::stoul rejecting a non-number.
  try {
    // A known command with the wrong argument count falls through to Usage.
    if (command == "icons" && argc == 4)
      artwork::WriteRowIcons(argv[2], argv[3]);
    else if (command == "sky" && (argc == 3 || argc == 4))
      artwork::WriteNightSky(argv[2], argc == 4 ? static_cast<unsigned>(std::stoul(argv[3])) : DefaultSkySeed);
    else if (command == "appicon" && argc == 3)
      artwork::WriteAppIcon(argv[2]);
    else if (command == "fit" && argc == 10)
      artwork::WriteFittedCopy(argv[2], std::stoi(argv[3]), std::stoi(argv[4]),
                               {std::stoi(argv[5]), std::stoi(argv[6]), std::stoi(argv[7]), std::stoi(argv[8])},
                               argv[9]);
    else
      return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veloria_artwork: %s\n", e.what());
    return 1;
  }
  return 0;
}
