// The web map's pack read back: the files it holds by name. A patch folder's
// USECODE goes beside STATIC's, which it lies over, where the patch folder's
// other files take the place of STATIC's.
#include "export/webmap_pack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The bytes of each of the script's string literals: a byte a character, a
// quote, a backslash and the two line ends escaped.
std::vector<std::string> LiteralBytes(const std::string& script) {
  std::vector<std::string> literals;
  for (std::size_t at = script.find('"'); at != std::string::npos; at = script.find('"', at + 1)) {
    std::string out;
    for (++at; at < script.size() && script[at] != '"'; ++at) {
      if (script[at] != '\\') {
        out += script[at];
        continue;
      }
      const char escaped = script[++at];
      out += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    literals.push_back(out);
  }
  return literals;
}

std::string Gunzip(const std::string& in) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  std::string out;
  char buffer[1 << 16];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  inflateEnd(&stream);
  return out;
}

// The pack's files by name (its layout: export/webmap_pack.h).
std::map<std::string, std::string> PackFiles(const std::string& script) {
  std::string pack;
  for (const std::string& member : LiteralBytes(script))
    pack += Gunzip(member);
  std::map<std::string, std::string> files;
  for (std::size_t at = 0; at + 2 <= pack.size();) {
    const std::size_t name_bytes =
        static_cast<unsigned char>(pack[at]) | static_cast<unsigned char>(pack[at + 1]) << 8;
    const std::string name = pack.substr(at + 2, name_bytes);
    at += 2 + name_bytes;
    std::size_t size = 0;
    for (int i = 0; i < 4; ++i)
      size |= static_cast<std::size_t>(static_cast<unsigned char>(pack[at + i])) << (8 * i);
    files[name] = pack.substr(at + 4, size);
    at += 4 + size;
  }
  return files;
}

TEST(WebmapPack, APatchFoldersUsecodeGoesBesideStatics) {
  TempDir temp;
  world::GameWorld game;
  SetShapeFrames(&game, 0, {PlainFrame(3)});
  AddChunkPattern(&game, FilledPattern(world::TileWord(0, 0)));
  game.static_files = {{"USECODE", "static functions"}, {"TEXT.FLX", "static names"}};
  ASSERT_TRUE(WriteGame(temp.File("game"), game));
  std::filesystem::create_directories(temp.File("game/patch"));
  ASSERT_TRUE(world::WriteWholeFile(temp.File("game/patch/USECODE"), "patched functions"));
  ASSERT_TRUE(world::WriteWholeFile(temp.File("game/patch/TEXT.FLX"), "patched names"));
  std::string script, error;
  ASSERT_TRUE(exporter::WebmapPackScript(temp.File("game"), {}, &script, &error)) << error;
  const std::map<std::string, std::string> files = PackFiles(script);
  EXPECT_EQ(files.at("STATIC/USECODE"), "static functions");
  EXPECT_EQ(files.at("patch/USECODE"), "patched functions");
  EXPECT_EQ(files.at("STATIC/TEXT.FLX"), "patched names");  // in its place, as ever
  EXPECT_EQ(files.count("patch/TEXT.FLX"), 0u);
}

}  // namespace
