// PNG pictures drawn with cairo, in process.
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/waveform/picture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>

namespace hvxhost {

namespace {

// cairo takes colour parts from 0 to 1, so an 8-bit 51 becomes 0.2; alpha is already on that
// scale. The source stays set on the context until replaced, so a drawing method sets it before it
// paints.
void SetColour(cairo_t* cr, Colour colour) {
  cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                        colour.alpha);
}

class CairoCanvas final : public Canvas {
 public:
  // The context is borrowed and must outlive the canvas. Font face and line width are set here
  // once and hold for all later calls.
  explicit CairoCanvas(cairo_t* cr) : cr_(cr) {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_line_width(cr_, 1.0);
  }

  void Rect(double x, double y, double width, double height, Colour fill,
            const Colour* stroke) override {
    cairo_rectangle(cr_, x, y, width, height);
    SetColour(cr_, fill);
    if (stroke == nullptr) {
      cairo_fill(cr_);
      return;
    }
    cairo_fill_preserve(cr_);
    // Half-pixel positions put one-pixel lines on whole pixels, unblurred.
    cairo_new_path(cr_);
    // One pixel less in width and height keeps the border inside the fill: x 10 and width 20 give
    // lines at 10.5 and 29.5, which cover pixels 10 and 29.
    cairo_rectangle(cr_, x + 0.5, y + 0.5, width - 1.0, height - 1.0);
    SetColour(cr_, *stroke);
    cairo_stroke(cr_);
  }

  void Line(Point from, Point to, Colour stroke, bool dashed, const char*) override {
    const double dashes[] = {4.0, 4.0};
    // A dash count of 0 means a solid line.
    cairo_set_dash(cr_, dashes, dashed ? 2 : 0, 0.0);
    cairo_move_to(cr_, Crisp(from.x), Crisp(from.y));
    cairo_line_to(cr_, Crisp(to.x), Crisp(to.y));
    SetColour(cr_, stroke);
    cairo_stroke(cr_);
    // Dashing is context state, so without this reset the borders and outlines stroked later would
    // be dashed too.
    cairo_set_dash(cr_, nullptr, 0, 0.0);
  }

  void Shapes(const std::vector<std::vector<Point>>& outlines, Colour colour,
              const char*) override {
    // The outlines collect in one path, so the fill paints overlapping parts once and a
    // translucent colour does not build up there.
    for (const auto& outline : outlines) {
      for (size_t i = 0; i < outline.size(); ++i) {
        (i == 0 ? cairo_move_to : cairo_line_to)(cr_, outline[i].x, outline[i].y);
      }
      cairo_close_path(cr_);
    }
    SetColour(cr_, colour);
    // The path is kept for the stroke, which leaves a flat outline, with no area to fill, visible
    // as a line.
    cairo_fill_preserve(cr_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
  }

  void Text(Point at, const std::string& text, double size, Anchor anchor, Colour fill) override {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    double x = at.x;
    // Text starts at x with its baseline at y. An advance of 30 moves the start left by 15 for
    // Middle and by 30 for End.
    if (anchor == Anchor::Middle) x -= extents.x_advance / 2.0;
    if (anchor == Anchor::End) x -= extents.x_advance;
    cairo_move_to(cr_, x, at.y);
    SetColour(cr_, fill);
    cairo_show_text(cr_, text.c_str());
  }

 private:
  // The centre of the pixel that holds the value: 12.0 and 12.7 both give 12.5.
  static double Crisp(double value) { return std::floor(value) + 0.5; }
  cairo_t* cr_;
};

// cairo may hand over the PNG in several pieces; appending keeps their order. `closure` is the
// vector given to the stream writer.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool PngAvailable() { return true; }

std::vector<uint8_t> RenderWaveformPng(const WaveformColumns& columns,
                                       const WaveformCaption& caption, uint32_t laneHeight) {
  std::vector<uint8_t> png;
  // Kept outside the block so that surface and context are gone before cairo's static data is
  // reset, which requires that no cairo object is alive, and a failure is thrown after that
  // clean-up.
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    const PictureSize size = WaveformSize(columns, laneHeight);
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(size.width),
                                   static_cast<int>(size.height)),
        cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                                cairo_destroy);
    // A failed surface also puts its context in an error state, so this one check covers both.
    status = cairo_status(cr.get());
    if (status == CAIRO_STATUS_SUCCESS) {
      CairoCanvas canvas(cr.get());
      DrawWaveform(canvas, columns, caption, laneHeight);
      cairo_surface_flush(surface.get());
      status = cairo_surface_write_to_png_stream(surface.get(), Append, &png);
    }
  }
  // cairo's font caches, and fontconfig's configuration under them, are
  // kept for the life of the process otherwise; one picture needs them once.
  cairo_debug_reset_static_data();
  // Comes after cairo's reset, because cairo's cached fonts hold fontconfig objects.
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS) {
    throw Failure(std::string("cannot draw the picture: ") + cairo_status_to_string(status));
  }
  return png;
}

}  // namespace hvxhost
