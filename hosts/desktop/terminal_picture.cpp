#include "hosts/desktop/terminal_picture.h"

#include <chafa.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/png_file.h"
#include "hosts/terminal_io.h"

using base::Expand6To8;

extern char** environ;

namespace {

// Alternate screen, hidden cursor, mouse reports of buttons and motion (SGR form).
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1003h\x1b[?1006h\x1b[2J";
constexpr char kGiveBack[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?25h\x1b[?1049l";

// Where a picture of width_px x height_px stands in the terminal of columns x
// rows cells of cell_width x cell_height pixels: its display shape fitted
// into the terminal less its last row, since printing into the last row would
// scroll the screen.
ViewRect FitInCells(int width_px, int height_px, int columns, int rows, int cell_width,
                    int cell_height) {
  // The display shape measured in cells; kFine keeps the fitting finer than
  // whole cells.
  constexpr int kFine = 16;
  int shape_width = 0, shape_height = 0;
  ModeDisplayShape(width_px, height_px, &shape_width, &shape_height);
  const int usable_rows = std::max(rows - 1, 1);
  const ViewRect fit = FitPicture(shape_width * cell_height, shape_height * cell_width,
                                  columns * kFine, usable_rows * kFine);
  ViewRect cells;
  cells.x = 0;
  cells.y = 0;
  cells.width = std::clamp(fit.width / kFine, 1, columns);
  cells.height = std::clamp(fit.height / kFine, 1, usable_rows);
  return cells;
}

// The count pixels through the 6-bit dac as 8-bit RGBA.
void ToRgba(const std::uint8_t* pixels, std::size_t count, const std::uint8_t* dac,
            std::vector<std::uint8_t>* rgba) {
  rgba->resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* colour = dac + 3 * pixels[i];
    (*rgba)[4 * i] = Expand6To8(colour[0]);
    (*rgba)[4 * i + 1] = Expand6To8(colour[1]);
    (*rgba)[4 * i + 2] = Expand6To8(colour[2]);
    (*rgba)[4 * i + 3] = 255;
  }
}

// What libchafa prints for the RGBA picture drawn into cells; the caller
// frees it.
GString* ChafaText(ChafaTermInfo* term_info, ChafaPixelMode pixel_mode, const std::uint8_t* rgba,
                   int width_px, int height_px, const ViewRect& cells, int cell_width,
                   int cell_height) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cells.width, cells.height);
  chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config, pixel_mode);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba, width_px, height_px,
                               width_px * 4);
  GString* text = chafa_canvas_print(canvas, term_info);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return text;
}

// Character cells come as rows of text, each complete in itself (its colours
// set at its start, reset at its end): only rows that differ from the ones on
// the terminal (shown_rows) are sent, each to the first column of its row.
void SendChangedRows(std::FILE* output, const char* text, bool resized, bool force,
                     std::vector<std::string>* shown_rows) {
  std::vector<std::string> lines;
  for (const char* p = text;;) {
    const char* end = std::strchr(p, '\n');
    lines.emplace_back(p, end != nullptr ? end : p + std::strlen(p));
    if (end == nullptr)
      break;
    p = end + 1;
  }
  const bool redraw_all = resized || force || lines.size() != shown_rows->size();
  if (resized)
    std::fputs("\x1b[0m\x1b[2J", output);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    if (!redraw_all && lines[row] == (*shown_rows)[row])
      continue;
    std::fprintf(output, "\x1b[%zu;1H", row + 1);
    std::fputs(lines[row].c_str(), output);
    std::fputs("\x1b[0m", output);
  }
  shown_rows->swap(lines);
}

// Kitty and sixel pictures are sent whole.
void SendWhole(std::FILE* output, const char* text, bool resized) {
  if (resized)
    std::fputs("\x1b[0m\x1b[2J", output);
  std::fputs("\x1b[H", output);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      std::fputs("\x1b[0m\r\n", output);
    } else {
      std::fputc(*p, output);
    }
  }
  std::fputs("\x1b[0m", output);
}

}  // namespace

struct TerminalPicture::Chafa {
  ChafaTermInfo* term_info = nullptr;
  ChafaPixelMode pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
  std::vector<std::uint8_t> shown_pixels;
  std::vector<std::uint8_t> shown_dac;
  std::vector<std::uint8_t> rgba;
  std::vector<std::string> shown_rows;  // the text of each row of cells on the terminal
};

TerminalPicture::TerminalPicture(std::FILE* output, int output_fd)
    : output_(output), output_fd_(output_fd), chafa_(std::make_unique<Chafa>()) {
  chafa_->term_info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  if (chafa_term_info_have_seq(chafa_->term_info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    chafa_->pixel_mode = CHAFA_PIXEL_MODE_KITTY;
  } else if (chafa_term_info_have_seq(chafa_->term_info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    chafa_->pixel_mode = CHAFA_PIXEL_MODE_SIXELS;
  }
  std::fflush(output_);
  std::fputs(kTakeOver, output_);
  std::fflush(output_);
  TerminalSetScreenRestore(output_fd_, kGiveBack);
  open_ = true;
}

TerminalPicture::~TerminalPicture() {
  Close();
  if (chafa_->term_info != nullptr)
    chafa_term_info_unref(chafa_->term_info);
}

void TerminalPicture::Close() {
  if (!open_)
    return;
  open_ = false;
  std::fflush(output_);
  TerminalSetScreenRestore(output_fd_, nullptr);
  std::fputs(kGiveBack, output_);
  std::fflush(output_);
}

void TerminalPicture::Draw(const std::uint8_t* pixels, int width_px, int height_px,
                           const std::uint8_t* dac, bool force) {
  if (!open_ || width_px <= 0 || height_px <= 0)
    return;
  int columns = 80, rows = 24, width_px_term = 0, height_px_term = 0;
  TerminalSize(output_fd_, &columns, &rows, &width_px_term, &height_px_term);
  const std::size_t count = static_cast<std::size_t>(width_px) * height_px;
  const bool same_picture = chafa_->shown_pixels.size() == count &&
                            std::equal(pixels, pixels + count, chafa_->shown_pixels.begin()) &&
                            std::equal(dac, dac + 768, chafa_->shown_dac.begin());
  if (same_picture && !force && columns == columns_ && rows == rows_)
    return;
  const bool resized = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  chafa_->shown_pixels.assign(pixels, pixels + count);
  chafa_->shown_dac.assign(dac, dac + 768);

  // Cells are about twice as tall as wide where the terminal does not say.
  int cell_width = 8, cell_height = 16;
  if (width_px_term > 0 && height_px_term > 0) {
    cell_width = std::max(width_px_term / columns, 1);
    cell_height = std::max(height_px_term / rows, 1);
  }
  cells_ = FitInCells(width_px, height_px, columns, rows, cell_width, cell_height);
  ToRgba(pixels, count, dac, &chafa_->rgba);
  GString* text = ChafaText(chafa_->term_info, chafa_->pixel_mode, chafa_->rgba.data(), width_px,
                            height_px, cells_, cell_width, cell_height);
  if (chafa_->pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS)
    SendChangedRows(output_, text->str, resized, force, &chafa_->shown_rows);
  else
    SendWhole(output_, text->str, resized);
  std::fflush(output_);
  g_string_free(text, TRUE);
}
