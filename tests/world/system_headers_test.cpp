// The system's headers and the world's in one file: each side keeps its own
// names (the system's Palette and kWorldSuperchunks at global scope, the
// modern libraries' in their namespaces), and both describe the same world.
#include <gtest/gtest.h>

#include <cstddef>

#include "base/palette.h"
#include "base/world_geometry.h"
#include "gfx/bitmap.h"
#include "viewer/chunks.h"
#include "world/files/formats.h"
#include "world/world.h"

namespace {

TEST(SystemAndWorldHeaders, DescribeTheSameWorld) {
  EXPECT_EQ(kWorldSuperchunks, world::kWorldSuperchunks);
  EXPECT_EQ(kWorldSuperchunks, base::kSuperchunksAcross);
  EXPECT_EQ(kChunkSidePx, base::kChunkPixels);
  EXPECT_EQ(static_cast<std::size_t>(kChunkPatternBytes), world::kPatternBytes);
  EXPECT_EQ(static_cast<std::size_t>(kExtendedChunkPatternBytes), world::kExtendedPatternBytes);
  EXPECT_EQ(static_cast<std::size_t>(kExtendedChunkFileHeaderBytes),
            world::kExtendedChunksHeaderBytes);
}

TEST(SystemAndWorldHeaders, PalettesHoldTheSameBytes) {
  EXPECT_EQ(sizeof(Palette), sizeof(base::Palette));
  EXPECT_EQ(static_cast<std::size_t>(kPaletteBytes), base::Palette().size());
}

}  // namespace
