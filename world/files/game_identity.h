// Which game a folder holds, as INITGAME.DAT's IDENTITY names it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace world {

// The game that IDENTITY's bytes name (the text up to a line end, a ^Z or a
// zero byte): "Ultima VII", "Forge of Virtue", "Serpent Isle", "Silver Seed",
// or "the Vantrel demo world"; "" for any other.
std::string GameOfIdentity(const std::vector<std::uint8_t>& identity);

// The short name of such a game that commands take (bg, fov, si, ss, demo).
std::string ShortGameName(const std::string& game);

}  // namespace world
