#include "world/files/game_identity.h"

namespace world {

namespace {

struct KnownIdentity {
  const char* identity;
  const char* game;
  const char* short_name;
};

constexpr KnownIdentity kIdentities[] = {
    {"ULTIMA7", "Ultima VII", "bg"},
    {"FORGE", "Forge of Virtue", "fov"},
    {"SERPENT ISLE", "Serpent Isle", "si"},
    {"SILVER SEED", "Silver Seed", "ss"},
    {"VANTREL DEMO", "the Vantrel demo world", "demo"},
};

}  // namespace

std::string GameOfIdentity(const std::vector<std::uint8_t>& identity) {
  std::string text;
  for (const std::uint8_t byte : identity) {
    if (byte == '\r' || byte == '\n' || byte == 0x1a || byte == 0)
      break;
    text += static_cast<char>(byte);
  }
  for (const KnownIdentity& known : kIdentities) {
    if (text == known.identity)
      return known.game;
  }
  return "";
}

std::string ShortGameName(const std::string& game) {
  for (const KnownIdentity& known : kIdentities) {
    if (game == known.game)
      return known.short_name;
  }
  return "";
}

}  // namespace world
