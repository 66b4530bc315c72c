// The demo world's web map opened from disk in headless Chromium, driven
// through its DevTools protocol: the map's pixels at views set by the address,
// the readout under the pointer, the layer switch and the grids, the keyboard,
// the link copied, and a reload that keeps the view; no console error and no failed request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/export/page_driver.h"
#include "tests/export/png_decode.h"
#include "tests/export/webmap_demo.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kRoofs = 0, kGround = 2;

// The map's pixels of a screenshot, RGB.
std::vector<std::uint8_t> Shot(const std::string& path) {
  return ShotPixels(path, kWidth, kHeight);
}

// Each pixel of a picture as a factor x factor square.
std::vector<std::uint8_t> Enlarge(const std::vector<std::uint8_t>& rgb, int width, int height,
                                  int factor) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height * factor; ++y)
    for (int x = 0; x < width * factor; ++x)
      for (int c = 0; c < 3; ++c)
        out.push_back(rgb[(static_cast<std::size_t>(y / factor) * width + x / factor) * 3 + c]);
  return out;
}

// The part of a kWidth-wide picture in x0 <= x < x1, y0 <= y < y1.
std::vector<std::uint8_t> Crop(const std::vector<std::uint8_t>& rgb, int x0, int y0, int x1,
                               int y1) {
  std::vector<std::uint8_t> out;
  for (int y = y0; y < y1; ++y)
    out.insert(out.end(), rgb.begin() + (static_cast<std::size_t>(y) * kWidth + x0) * 3,
               rgb.begin() + (static_cast<std::size_t>(y) * kWidth + x1) * 3);
  return out;
}

const std::uint8_t* Pixel(const std::vector<std::uint8_t>& rgb, int x, int y) {
  return &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
}

class WebmapPage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!driver_.Find(&why))
      GTEST_SKIP() << why;
  }

  // Runs the steps (JSON objects) on the map's page; the shots go into temp_.
  // From disk, or served over HTTP as a static web host serves it.
  PageRun Drive(const std::vector<std::string>& steps, bool served = false) {
    return driver_.Drive(WebmapDemoDir(), steps, kWidth, kHeight, temp_.path(), served);
  }

  std::string ShotStep(const std::string& name) {
    return "{\"shot\":\"" + temp_.File(name) + "\"}";
  }

  TempDir temp_;
  PageDriver driver_;
};

// Views centred on world tile (1540, 1540), in a 640 x 480 window: at zoom z
// a tile is 2^z / 16 screen pixels, so the window's top-left corner is the
// centre's pixel less (320, 240).
TEST_F(WebmapPage, ShowsTheRenderersPixelsReadsOutThePlaceAndKeepsTheViewInTheAddress) {
  const std::vector<std::string> steps = {
      "{\"open\":\"#7/1540/1540/roofs\"}",  // 0: 1:1
      ShotStep("zoom7.png"),                // 1
      "{\"open\":\"#5/1540/1540/roofs\"}",  // 2: 1:4
      ShotStep("zoom5.png"),                // 3
      "{\"open\":\"#9/1540/1540/roofs\"}",  // 4: 4 screen pixels per world pixel
      ShotStep("zoom9.png"),                // 5
      "{\"move\":[191,100]}",               // 6
      "{\"move\":[192,112]}",               // 7
      "{\"move\":[600,470]}",               // 8
      "{\"open\":\"#7/1540/1540/roofs\"}",  // 9
      "{\"click\":\"Ground only\"}",        // 10
      ShotStep("ground.png"),               // 11
      "{\"click\":\"Superchunk grid\"}",    // 12
      ShotStep("superchunks.png"),          // 13
      "{\"click\":\"Chunk grid\"}",         // 14
      ShotStep("grids.png"),                // 15
      "{\"reload\":true}",                  // 16
      ShotStep("reloaded.png"),             // 17
      "{\"key\":\"ArrowRight\"}",           // 18
      "{\"copy\":true}",                    // 19
  };
  const PageRun seen = Drive(steps);
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];

  // The map's pixels equal the renderer's at each scale.
  struct View {
    const char* shot;
    int layer;
    std::vector<std::uint8_t> expected;
  };
  const View views[] = {
      {"zoom7.png", kRoofs, ExpectedRgb(kRoofs, 1, 12000, 12080, kWidth, kHeight)},
      {"zoom5.png", kRoofs, ExpectedRgb(kRoofs, 4, 2760, 2840, kWidth, kHeight)},
      {"zoom9.png", kRoofs,
       Enlarge(ExpectedRgb(kRoofs, 1, 12240, 12260, kWidth / 4, kHeight / 4), kWidth / 4,
               kHeight / 4, 4)},
      {"ground.png", kGround, ExpectedRgb(kGround, 1, 12000, 12080, kWidth, kHeight)},
  };
  for (const View& v : views)
    EXPECT_EQ(FirstPixelDifference(Shot(temp_.File(v.shot)), v.expected, kWidth, 3), "") << v.shot;

  // The readout, at zoom 9: screen x is world tile (48,960 + x) / 32.
  struct Point {
    int step;
    const char* readout;
  };
  const Point points[] = {
      {6,
       "Tile 1535, 1535  (hex 05ff, 05ff)\nChunk 95, 95  of 192 x 192\nSuperchunk 0x41  "
       "(65)\nSextant 40 South 60 East"},
      {7,
       "Tile 1536, 1536  (hex 0600, 0600)\nChunk 96, 96  of 192 x 192\nSuperchunk 0x4e  "
       "(78)\nSextant 40 South 60 East"},
      {8,
       "Tile 1548, 1547  (hex 060c, 060b)\nChunk 96, 96  of 192 x 192\nSuperchunk 0x4e  "
       "(78)\nSextant 41 South 61 East"},
  };
  for (const Point& p : points)
    EXPECT_EQ(seen.readouts.count(p.step) ? seen.readouts.at(p.step) : "", p.readout)
        << "step " << p.step;

  // The grids: at zoom 7 the superchunk line at world pixel 12,288 is screen
  // column 288 and row 208, and chunk lines are 128 pixels apart.
  const std::vector<std::uint8_t> ground = Shot(temp_.File("ground.png"));
  const std::vector<std::uint8_t> superchunks = Shot(temp_.File("superchunks.png"));
  const std::vector<std::uint8_t> grids = Shot(temp_.File("grids.png"));
  const std::uint8_t line[3] = {0xff, 0xd5, 0x4a};
  for (int y = 240; y < kHeight; ++y) {
    ASSERT_TRUE(std::equal(line, line + 3, Pixel(superchunks, 288, y))) << "row " << y;
    ASSERT_FALSE(std::equal(line, line + 3, Pixel(ground, 288, y))) << "row " << y;
  }
  for (int x = 320; x < kWidth; ++x)
    ASSERT_TRUE(std::equal(line, line + 3, Pixel(superchunks, x, 208))) << "column " << x;
  // Away from the lines and their labels the land shows as it was.
  EXPECT_EQ(FirstPixelDifference(Crop(superchunks, 320, 240, kWidth, kHeight),
                                 Crop(ground, 320, 240, kWidth, kHeight), kWidth - 320, 3),
            "");
  EXPECT_EQ(
      FirstPixelDifference(Crop(superchunks, 0, 0, 280, 200), Crop(ground, 0, 0, 280, 200), 280, 3),
      "");
  for (int y = 360; y < 460; ++y)
    EXPECT_NE(FirstPixelDifference(Crop(grids, 416, y, 417, y + 1),
                                   Crop(superchunks, 416, y, 417, y + 1), 1, 3),
              "")
        << "the chunk line at column 416, row " << y;
  EXPECT_EQ(FirstPixelDifference(Crop(grids, 470, 354, 540, 460),
                                 Crop(superchunks, 470, 354, 540, 460), 70, 3),
            "");

  // The address follows the view; a reload keeps it; the keyboard pans.
  const std::map<int, std::string> hashes = {
      {0, "#7/1540/1540/roofs"},
      {10, "#7/1540/1540/ground"},
      {14, "#7/1540/1540/ground/chunks+superchunks"},
      {16, "#7/1540/1540/ground/chunks+superchunks"},
  };
  for (const auto& [step, hash] : hashes)
    EXPECT_EQ(seen.hashes.count(step) ? seen.hashes.at(step) : "", hash) << "step " << step;
  EXPECT_EQ(FirstPixelDifference(Shot(temp_.File("reloaded.png")), grids, kWidth, 3), "");
  EXPECT_EQ(seen.hashes.count(18) ? seen.hashes.at(18) : "",
            "#7/1550/1540/ground/chunks+superchunks")
      << "the arrow key pans by 80 pixels";
  EXPECT_EQ(seen.buttons.count(19) ? seen.buttons.at(19) : "", "Copied");
  EXPECT_EQ(seen.clipboards.count(19) ? seen.clipboards.at(19) : "",
            "file://" + WebmapDemoDir() + "/index.html#7/1550/1540/ground/chunks+superchunks");
}

TEST_F(WebmapPage, WorksTheSameFromAStaticWebServer) {
  const PageRun seen = Drive({"{\"open\":\"#7/1540/1540/roofs\"}", ShotStep("served.png"),
                              "{\"click\":\"Without roofs\"}", "{\"reload\":true}"},
                             true);
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];
  EXPECT_EQ(FirstPixelDifference(Shot(temp_.File("served.png")),
                                 ExpectedRgb(kRoofs, 1, 12000, 12080, kWidth, kHeight), kWidth, 3),
            "");
  EXPECT_EQ(seen.hashes.count(3) ? seen.hashes.at(3) : "", "#7/1540/1540/noroofs");
}

}  // namespace
