// The built programs run as a person would run them: standard input piped,
// then (where Xvfb is installed) with a real window on a virtual display.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/desktop/picture_pattern.h"
#include "tests/desktop/png_read.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/writers/game_writers.h"

#ifdef VANTREL_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using base::kWorldChunks;
using world::ChunkPattern;
using world::GameWorld;
using world::GroundShapeRecord;
using world::TileOfWord;
using world::TileWord;

namespace {

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

std::vector<std::string> Environment(std::vector<std::string> settings) {
  settings.insert(settings.begin(), kNoDisplay.begin(), kNoDisplay.end());
  return settings;
}

std::vector<std::uint8_t> ExpectedPattern(int shift, int mouse_x, int mouse_y) {
  std::vector<std::uint8_t> pixels(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      pixels[y * 320 + x] = PatternPixel(x, y, shift, mouse_x, mouse_y, 320, 200);
  }
  return pixels;
}

constexpr char kNoWindowNote[] =
    "vantrel: no window could be opened (no display); the picture is not shown\n";

TEST(PictureDriver, PipedWithoutADisplayTheRunEndsAndLeavesTheLastPicture) {
  struct Case {
    const char* what;
    std::string last_input;  // after the pause
  };
  const Case cases[] = {
      {"ESC as the last key", "\x1b"},
      {"the input ends: ESC", ""},
  };
  std::uint8_t dac[768];
  PatternPalette(dac);
  for (const Case& c : cases) {
    TempDir dir;
    const ProgramRun run =
        RunProgram({BuiltProgram("tests/desktop/vantrel_picture_driver")},
                   {{"game\n66", 600}, {c.last_input, 0}},
                   Environment({"VANTREL_LAST_PICTURE=" + dir.File("last.png")}));
    ASSERT_FALSE(run.timed_out) << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "hello game\nkeys: 54 54 27\n") << c.what;
    EXPECT_EQ(run.err, kNoWindowNote) << c.what;
    RgbPicture picture;
    ASSERT_TRUE(ReadPng(dir.File("last.png"), &picture)) << c.what;
    // Shifted twice; the mouse was never moved from the driver's top left.
    EXPECT_EQ(FirstDifference(picture, 320, 200, ExpectedPattern(2, 0, 0), dac), "") << c.what;
  }
}

// ---------------------------------------------------------------------------
// The viewer on a fixture game and database.

// A game whose every tile is drawn (shape below 150, frame below its count).
GameWorld FixtureWorld() {
  GameWorld world;
  for (int shape = 0; shape < 160; ++shape) {
    std::vector<std::array<std::uint8_t, 64>> frames(2);
    for (int frame = 0; frame < 2; ++frame) {
      for (int i = 0; i < 64; ++i) {
        frames[frame][i] = static_cast<std::uint8_t>(1 + (shape * 7 + frame * 31 + i * 3) % 120);
      }
    }
    world.shapes.push_back(GroundShapeRecord(frames));
  }
  for (int n = 0; n < 8; ++n) {
    ChunkPattern pattern{};
    for (int ty = 0; ty < 16; ++ty) {
      for (int tx = 0; tx < 16; ++tx) {
        pattern[ty * 16 + tx] = TileWord((n * 13 + tx + ty * 5) % 150, (tx + ty + n) % 2);
      }
    }
    world.chunks.push_back(pattern);
  }
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column) {
      world.map[row * kWorldChunks + column] =
          static_cast<std::uint16_t>((column * 3 + row * 5) % 8);
    }
  }
  return world;
}

std::uint8_t TransEntry(int background, int pointer) {
  return static_cast<std::uint8_t>(130 + (background + 3 * pointer) % 100);
}

// An 8 x 8 pointer: a triangle of colours 131 to 138, colour 0 around it.
std::uint8_t PointerPixel(int x, int y) {
  return x <= y ? static_cast<std::uint8_t>(131 + x) : 0;
}

// An 8-bit PCX file with its 256-colour palette (8 bits per component).
std::string PcxFile(int width, int height, std::uint8_t (*pixel)(int, int),
                    const std::uint8_t* dac) {
  std::string file(128, '\0');
  file[0] = 10;  // manufacturer
  file[1] = 5;   // version
  file[2] = 1;   // run-length encoding
  file[3] = 8;   // bits per pixel
  file[8] = static_cast<char>(width - 1);
  file[10] = static_cast<char>(height - 1);
  file[65] = 1;                         // planes
  file[66] = static_cast<char>(width);  // bytes per line (even)
  file[68] = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t value = pixel(x, y);
      if (value >= 0xC0)
        file += static_cast<char>(0xC1);
      file += static_cast<char>(value);
    }
  }
  file += static_cast<char>(12);
  for (int i = 0; i < 768; ++i)
    file += static_cast<char>(dac[i] << 2);
  return file;
}

// Writes the fixture game into game/, loose resources and a database without
// records into the current directory; answers the world.
GameWorld WriteViewerFixture(const TempDir& dir, std::uint8_t* palette) {
  const GameWorld world = FixtureWorld();
  EXPECT_TRUE(WriteGameDirectory(dir.File("game"), world));
  PatternPalette(palette);
  WriteFileBytes("u7pal.pal", std::string(palette, palette + 768));
  WriteFileBytes("mp.pcx", PcxFile(8, 8, PointerPixel, palette));
  std::string table(65536, '\0');
  for (int b = 0; b < 256; ++b) {
    for (int p = 0; p < 256; ++p)
      table[b * 256 + p] = static_cast<char>(TransEntry(b, p));
  }
  WriteFileBytes("d7ozava.dat", table);
  WriteFileBytes("vantrel.tdb", std::string("TorvikLib\x01\x00\x00\x00", 13));  // no records
  return world;
}

// The 320 x 200 view with world chunk column first_column at the left and
// row 0 at the top, cut at the edges, the pointer blended in at (mouse_x, mouse_y).
std::vector<std::uint8_t> ExpectedView(const GameWorld& world, int first_column, int mouse_x,
                                       int mouse_y) {
  std::vector<std::uint8_t> expected(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int column = (first_column + x / 128) % kWorldChunks;
      const int chunk = world.map[(y / 128) * kWorldChunks + column];
      const std::uint16_t word = world.chunks[chunk][((y % 128) / 8) * 16 + (x % 128) / 8];
      const int shape = TileOfWord(word).shape;
      const int frame = TileOfWord(word).frame;
      expected[y * 320 + x] =
          static_cast<std::uint8_t>(world.shapes[shape][frame * 64 + (y % 8) * 8 + x % 8]);
    }
  }
  for (int py = 0; py < 8 && mouse_y + py < 200; ++py) {
    for (int px = 0; px < 8 && mouse_x + px < 320; ++px) {
      const std::uint8_t p = PointerPixel(px, py);
      std::uint8_t& b = expected[(mouse_y + py) * 320 + mouse_x + px];
      if (p != 0)
        b = TransEntry(b, p);
    }
  }
  return expected;
}

const char kViewerPrompt[] =
    "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or "
    "Serpent Isle is located (Example: C:\\U7 ):\n";

TEST(Viewer, PipedWithoutADisplayShowsTheMapAndEndsOnEsc) {
  TempDir dir;
  std::uint8_t palette[768];
  const GameWorld world = WriteViewerFixture(dir, palette);

  // 'v' chooses standard VGA in the menu, or continues there without VBE 2.0.
  const ProgramRun run = RunProgram({ViewerProgram()}, {{"game\nv", 1500}, {"\x1b", 0}},
                                    Environment({"VANTREL_LAST_PICTURE=" + dir.File("last.png")}));
  ASSERT_FALSE(run.timed_out);
  const std::string prompt = kViewerPrompt;
  EXPECT_EQ(run.out.substr(0, prompt.size()), prompt);
  EXPECT_EQ(run.out.find("FATAL ERROR"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("memory allocation error"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 1), "\n");  // back in text mode, a line end
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kNoWindowNote);
  EXPECT_FALSE(FileExists("$u7temp$.tmp"));
  EXPECT_FALSE(FileExists("$u7data$.tmp"));

  // The top left of the world, with the pointer at the driver's centre (159, 99).
  RgbPicture picture;
  ASSERT_TRUE(ReadPng(dir.File("last.png"), &picture));
  EXPECT_EQ(FirstDifference(picture, 320, 200, ExpectedView(world, 0, 159, 99), palette), "");
}

// ---------------------------------------------------------------------------
// A real window on a virtual X display.

#ifdef VANTREL_HAVE_X11

bool Installed(const char* path) {
  return access(path, X_OK) == 0;
}

// The process that holds display number by its lock file, or 0.
long LockHolder(int number) {
  const std::string lock = ReadFileBytes("/tmp/.X" + std::to_string(number) + "-lock");
  return lock.empty() ? 0 : std::strtol(lock.c_str(), nullptr, 10);
}

// Whether an X server holds display number: its lock file names a live
// process. A lock left by a server that was killed is not a use; the next
// server takes it over.
bool InUse(int number) {
  const long pid = LockHolder(number);
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int number = 91; number < 160 && display_ == nullptr; ++number) {
      if (InUse(number))
        continue;
      name_ = ":" + std::to_string(number);
      server_ = std::make_unique<RunningProgram>(
          std::vector<std::string>{"/usr/bin/Xvfb", name_, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"},
          std::vector<std::string>{});
      for (int tries = 0; tries < 100 && display_ == nullptr; ++tries) {
        poll(nullptr, 0, 50);
        display_ = XOpenDisplay(name_.c_str());
      }
      // Another test may have started a server on the same number at the same
      // moment; ours then gave up, and the display answering is theirs.
      if (display_ != nullptr && LockHolder(number) != server_->pid()) {
        XCloseDisplay(display_);
        display_ = nullptr;
      }
      if (display_ == nullptr)
        server_.reset();
    }
  }
  ~VirtualDisplay() {
    if (display_ != nullptr)
      XCloseDisplay(display_);
    server_.reset();  // kills the server
  }
  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<RunningProgram> server_;
  Display* display_ = nullptr;
};

ProgramRun XdoTool(const VirtualDisplay& x, std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/xdotool");
  return RunProgram(args, "", {"DISPLAY=" + x.name()}, 10000);
}

// The window's picture sampled at the middle of each mode pixel, as 8-bit RGB.
RgbPicture WindowPicture(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  RgbPicture picture;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return picture;
  picture.width = 320;
  picture.height = 200;
  picture.rgb.resize(320 * 200 * 3);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const unsigned long value = XGetPixel(image, (2 * x + 1) * attributes.width / 640,
                                            (2 * y + 1) * attributes.height / 400);
      std::uint8_t* rgb = picture.rgb.data() + 3 * (y * 320 + x);
      rgb[0] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
      rgb[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
      rgb[2] = static_cast<std::uint8_t>(value & 0xFF);
    }
  }
  XDestroyImage(image);
  return picture;
}

// The first difference between the window's 320 x 200 picture and expected,
// once the program has caught up (within five seconds); "" when none.
std::string WindowDifference(Display* display, Window window,
                             const std::vector<std::uint8_t>& expected, const std::uint8_t* dac) {
  std::string difference;
  for (int tries = 0; tries < 100; ++tries) {
    difference = FirstDifference(WindowPicture(display, window), 320, 200, expected, dac);
    if (difference.empty())
      break;
    poll(nullptr, 0, 50);
  }
  return difference;
}

// A test with a real window: an X server of its own and xdotool to drive it.
class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("/usr/bin/Xvfb") || !Installed("/usr/bin/xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps installs them)";
    x_ = std::make_unique<VirtualDisplay>();
    ASSERT_NE(x_->display(), nullptr) << "Xvfb did not start";
  }

  // Starts program on the display, its last picture to be written to
  // last_picture, with more settings of the environment if given.
  void Start(const std::string& program, const std::string& last_picture,
             const std::vector<std::string>& settings = {}) {
    std::vector<std::string> environment = {
        "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DISPLAY=" + x_->name(),
        "VANTREL_LAST_PICTURE=" + last_picture,
        "LSAN_OPTIONS=print_suppressions=0:suppressions=" VANTREL_LSAN_SUPPRESSIONS};
    environment.insert(environment.end(), settings.begin(), settings.end());
    program_ = std::make_unique<RunningProgram>(std::vector<std::string>{program}, environment);
  }

  // Waits for the program's window and gives it the focus; stores its
  // attributes. False when no window appeared.
  bool FindWindow() {
    const ProgramRun search = Xdo({"search", "--sync", "--name", "^Vantrel$"});
    if (search.status != 0)
      return false;
    window_ = std::stoul(search.out);
    XGetWindowAttributes(x_->display(), window_, &attributes_);
    return true;
  }

  // Moves the mouse to the middle of mode pixel (x, y) of a 320 x 200 picture,
  // then focuses the window.
  void PointAt(int x, int y) {
    EXPECT_EQ(Xdo({"mousemove", "--window", std::to_string(window_),
                   std::to_string(x * attributes_.width / 320 + 1),
                   std::to_string(y * attributes_.height / 200 + 1)})
                  .status,
              0);
    XSetInputFocus(x_->display(), window_, RevertToParent, CurrentTime);
    XSync(x_->display(), False);
  }

  ProgramRun Xdo(const std::vector<std::string>& args) { return XdoTool(*x_, args); }

  std::string Difference(const std::vector<std::uint8_t>& expected, const std::uint8_t* dac) {
    return WindowDifference(x_->display(), window_, expected, dac);
  }

  std::unique_ptr<VirtualDisplay> x_;
  std::unique_ptr<RunningProgram> program_;
  Window window_ = 0;
  XWindowAttributes attributes_{};
};

TEST_F(RealWindow, ShowsThePictureDriversPictureDrivenByKeysAndMouse) {
  TempDir dir;
  Start(BuiltProgram("tests/desktop/vantrel_picture_driver"), dir.File("last.png"));
  program_->Write("xv\n");
  ASSERT_TRUE(FindWindow()) << "no window appeared";
  // 320 x 200 is shown at 4:3, three times over on a 1280 x 1024 desktop.
  EXPECT_EQ(attributes_.width, 960);
  EXPECT_EQ(attributes_.height, 720);

  // The mouse to mode pixel (100, 100); keys '6', keypad 4 with Num Lock off, 'a'.
  PointAt(100, 100);
  EXPECT_EQ(Xdo({"key", "6", "KP_Left", "a"}).status, 0);

  std::uint8_t dac[768];
  PatternPalette(dac);
  const std::vector<std::uint8_t> expected = ExpectedPattern(1, 100, 100);
  EXPECT_EQ(Difference(expected, dac), "");

  EXPECT_EQ(Xdo({"key", "Escape"}).status, 0);
  const ProgramRun run = program_->Wait(10000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "hello xv\nkeys: 54 0 75 97 27\n");
  EXPECT_EQ(run.err, "");
  RgbPicture last;
  ASSERT_TRUE(ReadPng(dir.File("last.png"), &last));
  EXPECT_EQ(FirstDifference(last, 320, 200, expected, dac), "");
}

// The window's pixels as the display holds them, row by row.
std::vector<unsigned long> WindowPixels(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return pixels;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x)
      pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return pixels;
}

// Presenting only what changed puts the same pixels in the window as
// presenting every picture whole, in a window that scales by 3.125.
TEST_F(RealWindow, ChangedAreasShowWhatWholePicturesShow) {
  struct Step {
    const char* what;
    const char* key;  // for xdotool, or null
    int mouse_x, mouse_y;
  };
  const Step steps[] = {
      {"the pointer at (100, 100)", nullptr, 100, 100},
      {"the pointer a little further", nullptr, 103, 98},
      {"the pointer far away", nullptr, 37, 150},
      {"scrolled", "6", 37, 150},
      {"the palette changed", "p", 37, 150},
      {"the pointer on the right edge", nullptr, 318, 10},
      {"scrolled again", "6", 318, 10},
  };
  std::vector<std::vector<unsigned long>> shown[2];
  for (int whole = 0; whole < 2; ++whole) {
    const char* presenting = whole == 1 ? "whole pictures" : "changed areas";
    TempDir dir;
    Start(BuiltProgram("tests/desktop/vantrel_picture_driver"), dir.File("last.png"),
          whole == 1 ? std::vector<std::string>{"VANTREL_WHOLE_FRAMES=1"}
                     : std::vector<std::string>{});
    program_->Write("x\n");
    ASSERT_TRUE(FindWindow()) << presenting;
    ASSERT_EQ(Xdo({"windowsize", "--sync", std::to_string(window_), "1000", "750"}).status, 0);
    XGetWindowAttributes(x_->display(), window_, &attributes_);
    ASSERT_EQ(attributes_.width, 1000) << presenting;
    int shift = 0, turn = 0;
    for (const Step& step : steps) {
      if (step.key != nullptr) {
        EXPECT_EQ(Xdo({"key", step.key}).status, 0);
        shift += std::string(step.key) == "6" ? 1 : 0;
        turn += std::string(step.key) == "p" ? 1 : 0;
      }
      PointAt(step.mouse_x, step.mouse_y);
      std::uint8_t dac[768];
      PatternPalette(dac, turn);
      ASSERT_EQ(Difference(ExpectedPattern(shift, step.mouse_x, step.mouse_y), dac), "")
          << presenting << ", " << step.what;
      shown[whole].push_back(WindowPixels(x_->display(), window_));
    }
    EXPECT_EQ(Xdo({"key", "Escape"}).status, 0);
    EXPECT_FALSE(program_->Wait(10000).timed_out) << presenting;
  }
  for (std::size_t i = 0; i < shown[0].size(); ++i) {
    ASSERT_EQ(shown[0][i].size(), shown[1][i].size()) << steps[i].what;
    const auto differs = std::mismatch(shown[0][i].begin(), shown[0][i].end(), shown[1][i].begin());
    EXPECT_TRUE(differs.first == shown[0][i].end())
        << steps[i].what << ": window pixel " << (differs.first - shown[0][i].begin()) % 1000
        << ", " << (differs.first - shown[0][i].begin()) / 1000 << " differs";
  }
}

TEST_F(RealWindow, ShowsTheViewersMapScrolledByKeysWithThePointerAtTheMouse) {
  TempDir dir;
  std::uint8_t palette[768];
  const GameWorld world = WriteViewerFixture(dir, palette);
  Start(ViewerProgram(), dir.File("last.png"));
  program_->Write("game\nv");  // the prompt and the menu read the terminal's input
  ASSERT_TRUE(FindWindow()) << "no window appeared";

  // The mouse to screen pixel (100, 60); the view one chunk right with '6'.
  PointAt(100, 60);
  EXPECT_EQ(Xdo({"key", "6"}).status, 0);

  const std::vector<std::uint8_t> expected = ExpectedView(world, 1, 100, 60);
  EXPECT_EQ(Difference(expected, palette), "");

  EXPECT_EQ(Xdo({"key", "Escape"}).status, 0);
  const ProgramRun run = program_->Wait(10000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, std::strlen(kViewerPrompt)), kViewerPrompt);
  EXPECT_EQ(run.out.find("FATAL ERROR"), std::string::npos) << run.out;
  RgbPicture last;
  ASSERT_TRUE(ReadPng(dir.File("last.png"), &last));
  EXPECT_EQ(FirstDifference(last, 320, 200, expected, palette), "");
}

// 2048 x 1536 on a 1280 x 1024 desktop: the first window is scaled down into
// 85% of it in the mode's shape, and stands wholly on the screen.
TEST_F(RealWindow, AModeLargerThanTheDesktopOpensScaledDownOnTheScreen) {
  TempDir dir;
  std::uint8_t palette[768];
  WriteViewerFixture(dir, palette);
  Start(ViewerProgram(), dir.File("last.png"));
  program_->Write("game\n7");  // 2048 x 1536 in the menu of the default card
  ASSERT_TRUE(FindWindow()) << "no window appeared";
  EXPECT_EQ(attributes_.width, 1088);
  EXPECT_EQ(attributes_.height, 816);
  int x = -1, y = -1;
  Window child = 0;
  XTranslateCoordinates(x_->display(), window_, DefaultRootWindow(x_->display()), 0, 0, &x, &y,
                        &child);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + attributes_.width, 1280);
  EXPECT_LE(y + attributes_.height, 1024);
  EXPECT_EQ(Xdo({"key", "Escape"}).status, 0);
  const ProgramRun run = program_->Wait(10000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
}

#endif  // VANTREL_HAVE_X11

}  // namespace
