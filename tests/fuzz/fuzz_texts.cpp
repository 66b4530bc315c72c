// What signs and books say under attack: the input as USECODE, every shape
// function it may hold run in both games' numbering, and as FONTS.VGA with a
// text drawn in each of its fonts. Each run ends within its bounds, and a
// refusal says why.
#include <string>
#include <vector>

#include "render/text_picture.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "world/fonts.h"
#include "world/usecode.h"
#include "world/usecode_texts.h"

int FuzzTexts(const std::uint8_t* data, std::size_t size) {
  world::Usecode usecode;
  std::string error;
  if (world::ReadUsecode(std::vector<std::uint8_t>(data, data + size), &usecode, &error)) {
    std::size_t runs = 0;
    for (const world::UsecodeFunction& function : usecode.functions) {
      if (function.id >= 0x400 || ++runs > 16)
        continue;
      const int shape = static_cast<int>(function.id);
      for (const auto game : {world::UsecodeGame::kBlackGate, world::UsecodeGame::kSerpentIsle}) {
        world::ShapeShowsTexts(usecode, game, shape);
        const world::UsecodeTextRun run =
            world::RunTextFunction(usecode, game, {shape, 0, static_cast<int>(size % 256)});
        for (const world::UsecodeText& text : run.texts)
          world::TextInOneLine(text);
      }
    }
  } else {
    FUZZ_CHECK(!error.empty(), "a USECODE refused without a reason");
  }
  std::vector<world::Font> fonts;
  error.clear();
  if (world::ReadFontsFile(data, size, &fonts, &error)) {
    for (std::size_t f = 0; f < fonts.size() && f < 12; ++f) {
      const render::TextPicture picture =
          render::DrawTextLines(fonts[f], world::FontLeadPx(static_cast<int>(f)),
                                {"THE (E, a book's page", ""}, f % 2 == 0, f % 2 == 0 ? 0 : 60);
      FUZZ_CHECK(
          picture.pixels.size() == static_cast<std::size_t>(picture.width_px) * picture.height_px,
          "a text picture of the wrong size");
    }
  } else {
    FUZZ_CHECK(!error.empty(), "a FONTS.VGA refused without a reason");
  }
  return 0;
}
