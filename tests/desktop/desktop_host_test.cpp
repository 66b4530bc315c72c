/*
 * Runs a DesktopHost inside the test process and checks what it makes of keys, mouse events,
 * pictures and signals. Input goes in through a pipe, a pseudo-terminal or SDL's event queue;
 * results come out as key codes, mouse driver state, PNG files, notes and terminal output. The
 * adapter, ports and mouse driver are global state, so the fixture resets them before a test makes
 * its host. Events and finished pictures then wait until the test calls KeyWaiting or ReadKey,
 * which is why KeyWaiting is often called just for its effect.
 */
#include "hosts/desktop/desktop_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/adapter.h"
#include "machine/host.h"
#include "machine/mouse_driver.h"
#include "machine/ports.h"
#include "platform/adapter.h"
#include "platform/memory.h"
#include "platform/mouse_driver.h"
#include "tests/desktop/picture_pattern.h"
#include "tests/desktop/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

// A host whose standard input is a pipe the test writes, whose text and
// notes go to temporary files, and whose window (if any) is SDL's dummy one.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(pipe(input_), 0);
    output_ = std::tmpfile();
    notes_ = std::tmpfile();
    ResetAdapter();
    ResetPorts();
    ResetMouseDriver();
  }
  void TearDown() override {
    // The host was given the descriptors and streams closed below, so it is destroyed while they
    // are still open.
    host_.reset();
    if (input_[1] >= 0)
      close(input_[1]);
    close(input_[0]);
    std::fclose(output_);
    std::fclose(notes_);
  }
  // Installs the new host as well as making it, because ShowPattern refreshes through
  // CurrentHost(). The reference stays good until host_ is reset or replaced.
  DesktopHost& MakeHost(bool try_window, const std::string& last_picture = "") {
    DesktopHostOptions options;
    options.input_fd = input_[0];
    options.output = output_;
    options.output_fd = fileno(output_);
    options.notes = notes_;
    options.try_window = try_window;
    options.last_picture_path = last_picture;
    host_ = std::make_unique<DesktopHost>(options);
    InstallHost(host_.get());
    return *host_;
  }
  // The bytes wait in the pipe until the host reads them, so a test can type before it asks for a
  // key. Keep them few: a full pipe would block the write.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void EndInput() {
    // With the write end closed, the host reads what is left in the pipe and then meets the end of
    // input. The -1 keeps TearDown from closing the descriptor twice.
    close(input_[1]);
    input_[1] = -1;
  }
  static std::string Contents(std::FILE* file) {
    // A stream needs a flush or a seek between writing and reading. Reading to EOF leaves the
    // position at the end, so later notes are added after the old ones.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
      text += static_cast<char>(c);
    return text;
  }
  // Mode 19 showing the test pattern, handed to the host as a finished picture.
  static std::vector<std::uint8_t> ShowPattern(int shift, bool set_mode = true) {
    // With set_mode false the picture is drawn in the mode already set, so no mode change comes
    // between two pictures.
    if (set_mode)
      SetAdapterMode(19);
    std::uint8_t dac[768];
    PatternPalette(dac);
    DacLoad(0, 256, dac);
    const AdapterPicture picture = CurrentAdapterPicture();
    std::uint8_t* pixels = LowMemory(0xA0000);  // the graphics window of mode 13h
    std::vector<std::uint8_t> expected(320 * 200);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // A mouse position of (-10, -10) puts the 4 x 4 marker at -10 to -7, outside the picture,
        // so no marker is drawn. The expected rows are 320 bytes apart, while those in video
        // memory are pitch_bytes apart.
        expected[y * 320 + x] = PatternPixel(x, y, shift, -10, -10, 320, 200);
        pixels[y * picture.pitch_bytes + x] = expected[y * 320 + x];
      }
    }
    CurrentHost().Refresh();
    return expected;
  }
  // Only queues the key press; the host sees it at its next KeyWaiting or ReadKey. No release
  // follows.
  static void PushKey(SDL_Keycode sym, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }
  static void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }

  // The host reads from [0] and the test writes to [1]; -1 marks an end that is not open.
  int input_[2] = {-1, -1};
  std::FILE* output_ = nullptr;
  std::FILE* notes_ = nullptr;
  std::unique_ptr<DesktopHost> host_;
};

using DesktopHostTest = HostFixture;

TEST_F(DesktopHostTest, PipedInputGivesTheLineThenKeysAsBytesThenEscForEver) {
  DesktopHost& host = MakeHost(false);
  Type("C:\\U7 game\r\nab\n");
  EndInput();
  // Room for five characters and the terminating zero. The typed line has 10 characters, counting
  // neither \r nor \n.
  char line[6];
  EXPECT_EQ(host.ReadLine(line, sizeof line), 10);  // the whole line's length ...
  EXPECT_STREQ(line, "C:\\U7");                     // ... cut to fit
  EXPECT_TRUE(host.KeyWaiting());
  EXPECT_EQ(host.ReadKey(), 'a');
  EXPECT_EQ(host.ReadKey(), 'b');
  EXPECT_EQ(host.ReadKey(), '\n');
  // The input has ended: a key is always waiting and it is ESC.
  EXPECT_TRUE(host.KeyWaiting());
  EXPECT_EQ(host.ReadKey(), 27);
  EXPECT_EQ(host.ReadKey(), 27);
  EXPECT_EQ(host.ReadLine(line, sizeof line), -1);
  EXPECT_STREQ(line, "");
}

TEST_F(DesktopHostTest, WindowKeysAndTerminalKeysArriveInOneStream) {
  DesktopHost& host = MakeHost(true);
  // A graphics mode has to be on before the output is asked for: in text mode GraphicsOutput() is
  // empty, as the end of this test checks.
  ShowPattern(0);
  ASSERT_STREQ(host.GraphicsOutput(), "window");
  PushKey(SDLK_KP_8, KMOD_NONE);  // Num Lock off: up
  PushKey(SDLK_KP_8, KMOD_NUM);   // Num Lock on: '8'
  EXPECT_TRUE(host.KeyWaiting());
  // A key without a character comes as two reads, 0 and then its scan code, here 72 for up.
  EXPECT_EQ(host.ReadKey(), 0);
  EXPECT_EQ(host.ReadKey(), 72);
  EXPECT_EQ(host.ReadKey(), '8');
  Type("4");
  EXPECT_EQ(host.ReadKey(), '4');
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  EXPECT_EQ(host.ReadKey(), 27);  // closing the window is ESC
  EXPECT_EQ(Contents(notes_), "");
  SetAdapterMode(3);
  EXPECT_STREQ(host.GraphicsOutput(), "");
}

TEST_F(DesktopHostTest, MouseInTheWindowMovesTheDriver) {
  DesktopHost& host = MakeHost(true);
  ShowPattern(0);
  // SDL numbers its windows from 1, so this finds the host's window as long as it is the first
  // one.
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // Window coordinates and the driver position they should give. The driver counts 640 x 200
  // whatever the window's size, so the middle is (320, 100) and the last pixel (639, 199).
  struct Case {
    int x, y, horizontal, vertical;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {width / 2, height / 2, 320, 100},
      {width - 1, height - 1, 639, 199},
      {width + 40, -5, 639, 0},  // dragged out of the window
  };
  for (const Case& c : cases) {
    PushMotion(c.x, c.y);
    host.KeyWaiting();
    EXPECT_EQ(MouseDriverStatus().horizontal, c.horizontal) << c.x << "," << c.y;
    EXPECT_EQ(MouseDriverStatus().vertical, c.vertical) << c.x << "," << c.y;
  }
  // The driver's range holds: the viewer limits it to the screen.
  CallMouseDriver(8, 0, 0, 50);
  // The bottom line would give 199, but the range set above stops it at 50.
  PushMotion(width / 2, height - 1);
  host.KeyWaiting();
  EXPECT_EQ(MouseDriverStatus().vertical, 50);

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&press);
  host.KeyWaiting();
  // Buttons are reported as bits: 2 is the right one, 1 the left.
  EXPECT_EQ(MouseDriverStatus().buttons, 2);
  press.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&press);
  host.KeyWaiting();
  EXPECT_EQ(MouseDriverStatus().buttons, 0);
}

TEST_F(DesktopHostTest, F12WritesNumberedPicturesAndIsNotAKey) {
  TempDir dir;
  // The first number is already taken, so the two presses must give 002 and 003 and leave this
  // file as it is.
  WriteFileBytes("vantrel-001.png", "taken");
  DesktopHost& host = MakeHost(true);
  const std::vector<std::uint8_t> expected = ShowPattern(3);
  PushKey(SDLK_F12, KMOD_NONE);
  EXPECT_FALSE(host.KeyWaiting());
  PushKey(SDLK_F12, KMOD_NONE);
  Type("x");
  EXPECT_EQ(host.ReadKey(), 'x');  // the F12 before it gave no key
  EXPECT_EQ(ReadFileBytes("vantrel-001.png"), "taken");
  std::uint8_t dac[768];
  PatternPalette(dac);
  for (const char* name : {"vantrel-002.png", "vantrel-003.png"}) {
    RgbPicture picture;
    ASSERT_TRUE(ReadPng(name, &picture)) << name;
    EXPECT_EQ(FirstDifference(picture, 320, 200, expected, dac), "") << name;
  }
  EXPECT_NE(Contents(notes_).find("vantrel-003.png"), std::string::npos);
}

TEST_F(DesktopHostTest, TheLastPictureIsWrittenWhenGraphicsEnd) {
  TempDir dir;
  DesktopHost& host = MakeHost(false, dir.File("last.png"));
  ShowPattern(0);
  EXPECT_FALSE(host.KeyWaiting());  // the first picture reaches the screen
  const std::vector<std::uint8_t> expected = ShowPattern(5, false);  // finished, not shown yet
  std::uint8_t dac[768];
  PatternPalette(dac);
  dac[3 * 7] = 63;  // a register changed after the picture was finished is not in it
  // Register 7 starts at byte 3 * 7 = 21. Its red goes from 7 to 63, which in the file would be
  // 255 instead of 28.
  DacLoad(7, 1, dac + 21);
  // Leaving graphics is what writes the file. The palette is then rebuilt, because the comparison
  // needs the colours from when the picture was finished.
  SetAdapterMode(3);
  PatternPalette(dac);
  RgbPicture picture;
  ASSERT_TRUE(ReadPng(dir.File("last.png"), &picture));
  EXPECT_EQ(FirstDifference(picture, 320, 200, expected, dac), "");
}

TEST_F(DesktopHostTest, WithoutADisplayTheRunGoesOnAndSaysSoOnce) {
  DesktopHost& host = MakeHost(false);
  ShowPattern(0);
  EXPECT_STREQ(host.GraphicsOutput(), "nowhere");
  SetAdapterMode(3);
  // A second spell of graphics, which must not repeat the note.
  ShowPattern(1);
  Type("6");
  EXPECT_EQ(host.ReadKey(), '6');
  SetAdapterMode(3);
  EXPECT_EQ(Contents(notes_),
            "vantrel: no window could be opened (no display); the picture is not shown\n");
  EXPECT_EQ(Contents(output_), "");
}

// The terminal: raw keys with escape sequences, and given back on every way out.
class TerminalTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    // The reader thread polls master_, so it is joined before that descriptor is closed.
    StopScreenReader();
    close(master_);
    close(slave_);
    HostFixture::TearDown();
  }
  DesktopHost& MakeTerminalHost() {
    DesktopHostOptions options;
    options.input_fd = slave_;
    options.output = output_;
    options.output_fd = fileno(output_);
    options.notes = notes_;
    options.try_window = false;
    host_ = std::make_unique<DesktopHost>(options);
    InstallHost(host_.get());
    return *host_;
  }
  // Raw input turns both flags off. The settings belong to the pty and not to a process, so this
  // also shows what a forked child left behind.
  bool Echoing() {
    struct termios now {};
    tcgetattr(slave_, &now);
    return (now.c_lflag & ECHO) != 0 && (now.c_lflag & ICANON) != 0;
  }
  void TypeOnTerminal(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the terminal's side of the pty while the host writes to it, as a
  // terminal would (a pty holds only a few KB).
  void StartScreenReader() {
    reader_ = std::thread([this] {
      char bytes[65536];
      while (!stop_reader_) {
        pollfd ready{master_, POLLIN, 0};
        // The 20 ms limit lets the loop look at stop_reader_ again even when the host writes
        // nothing.
        if (poll(&ready, 1, 20) <= 0)
          continue;
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count <= 0)
          break;
        std::lock_guard<std::mutex> lock(screen_mutex_);
        screen_.append(bytes, static_cast<std::size_t>(count));
      }
    });
  }
  void StopScreenReader() {
    stop_reader_ = true;
    // TearDown calls this for tests that never started a reader, and joining such a thread would
    // throw.
    if (reader_.joinable())
      reader_.join();
  }
  // What reached the terminal since the last call, once the output has settled.
  std::string TerminalScreen() {
    // No real size equals this value, so at least two waits of 100 ms pass before the output
    // counts as settled, even when it is empty.
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
      poll(nullptr, 0, 100);
      std::lock_guard<std::mutex> lock(screen_mutex_);
      if (screen_.size() == seen)
        break;
      seen = screen_.size();
    }
    std::lock_guard<std::mutex> lock(screen_mutex_);
    std::string text;
    text.swap(screen_);
    return text;
  }

  std::thread reader_;
  std::atomic<bool> stop_reader_{false};
  // Guards screen_, which the reader thread appends to and the test takes away.
  std::mutex screen_mutex_;
  std::string screen_;
  int master_ = -1, slave_ = -1;
};

TEST_F(TerminalTest, WithoutADisplayThePictureIsDrawnInTheTerminalAndTheMouseFollows) {
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  // openpty was given no size. The cell positions further down depend on these 80 columns and 25
  // rows.
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  // A duplicate, so that closing screen at the end leaves slave_ open for TearDown.
  std::FILE* screen = fdopen(dup(slave_), "w");
  DesktopHostOptions options;
  options.input_fd = slave_;
  options.output = screen;
  options.output_fd = slave_;
  options.notes = notes_;
  options.try_window = false;
  host_ = std::make_unique<DesktopHost>(options);
  InstallHost(host_.get());
  // Must run before the first drawing: a whole picture is more than the pty holds, and the host
  // would block while writing it.
  StartScreenReader();

  ShowPattern(0);
  ASSERT_STREQ(host_->GraphicsOutput(), "terminal");
  EXPECT_FALSE(host_->KeyWaiting());
  const std::string drawn = TerminalScreen();
  EXPECT_EQ(drawn.find("\x1b[?1049h"), 0u);                 // the alternate screen first
  EXPECT_NE(drawn.find("\x1b[?1003h"), std::string::npos);  // mouse reports on
  EXPECT_NE(drawn.find("8;2;"), std::string::npos);         // 24-bit colours
  EXPECT_FALSE(host_->KeyWaiting());
  EXPECT_EQ(TerminalScreen(), "");  // the same picture is not drawn again

  // A change in the picture's top line of pixels redraws the top row of cells alone.
  std::uint8_t* pixels = LowMemory(0xA0000);
  for (int x = 0; x < 320; ++x)
    pixels[x] = static_cast<std::uint8_t>(pixels[x] ^ 0x55);
  CurrentHost().Refresh();
  EXPECT_FALSE(host_->KeyWaiting());
  const std::string changed = TerminalScreen();
  EXPECT_EQ(changed.find("\x1b[1;1H"), 0u);
  EXPECT_EQ(changed.find("\x1b[2;1H"), std::string::npos);
  EXPECT_LT(changed.size(), drawn.size() / 10);

  // 320 x 200 at 4:3 in 80 x 24 cells of 1:2 takes 64 x 24 cells. The middle
  // of cell 33 (of 64) is half pixel 325; of row 13 (of 24), row 104.
  TypeOnTerminal("\x1b[<35;33;13M\x1b[<0;33;13M");
  // Both sequences are SGR mouse reports: 35 is motion with no button held, 0 a press of the left
  // one. Across, 32.5 * 640 / 64 = 325; down, 12.5 * 200 / 24 = 104.17, cut to 104. Neither is a
  // key.
  EXPECT_FALSE(host_->KeyWaiting());
  EXPECT_EQ(MouseDriverStatus().horizontal, 325);
  EXPECT_EQ(MouseDriverStatus().vertical, 104);
  EXPECT_EQ(MouseDriverStatus().buttons, 1);

  TypeOnTerminal("\x1b[A");
  EXPECT_TRUE(host_->KeyWaiting());
  EXPECT_EQ(host_->ReadKey(), 0);
  EXPECT_EQ(host_->ReadKey(), 72);
  SetAdapterMode(3);
  const std::string restored = TerminalScreen();
  EXPECT_NE(restored.find("\x1b[?1003l"), std::string::npos);
  EXPECT_NE(restored.find("\x1b[?25h\x1b[?1049l"), std::string::npos);
  // The host goes before the stream it writes to is closed.
  host_.reset();
  std::fclose(screen);
  EXPECT_EQ(
      Contents(notes_),
      "vantrel: no window could be opened (no display); drawing the picture in the terminal\n");
}

TEST_F(TerminalTest, KeysAreRawAndDecodedAndTheLineIsCooked) {
  DesktopHost& host = MakeTerminalHost();
  ASSERT_TRUE(Echoing());
  // Making the host leaves the terminal as it was; the first look for a key switches it to raw.
  host.KeyWaiting();
  EXPECT_FALSE(Echoing());
  TypeOnTerminal("\x1b[A8\x1b[24~");
  EXPECT_EQ(host.ReadKey(), 0);
  EXPECT_EQ(host.ReadKey(), 72);
  EXPECT_EQ(host.ReadKey(), '8');
  EXPECT_EQ(host.ReadKey(), 0);  // F12 in a text mode is a key like the others
  EXPECT_EQ(host.ReadKey(), 134);
  TypeOnTerminal("\x1b");
  EXPECT_EQ(host.ReadKey(), 27);  // a lone ESC, once nothing follows it
  TypeOnTerminal("C:\\U7\n");
  char line[32];
  EXPECT_EQ(host.ReadLine(line, sizeof line), 5);
  EXPECT_STREQ(line, "C:\\U7");
  EXPECT_TRUE(Echoing());
}

TEST_F(TerminalTest, TheTerminalIsGivenBackOnEveryWayOut) {
  struct Case {
    const char* what;
    int signal_number;  // 0: the program's own end with status 3
    int status;
  };
  const Case cases[] = {
      {"exit", 0, 3},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGINT (Ctrl+C)", SIGINT, 128 + SIGINT},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    // Output still buffered at the fork would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    // The child makes its own host on the shared pty and never returns to the test loop. If a
    // raised signal did not end it, Exit(3) would, and the status would not match.
    if (child == 0) {
      DesktopHost& host = MakeTerminalHost();
      host.KeyWaiting();
      if (c.signal_number != 0)
        raise(c.signal_number);
      host.Exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exiting with 128 + n and dying of signal n count as the same: SIGTERM, 15, gives 143 either
    // way.
    const int ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_EQ(ended, c.status) << c.what;
    EXPECT_TRUE(Echoing()) << c.what;
  }
}

}  // namespace
