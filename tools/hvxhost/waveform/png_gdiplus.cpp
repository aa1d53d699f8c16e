// PNG pictures drawn with Windows' own GDI+, in process: the same shapes as
// cairo draws them elsewhere, on pixels placed as cairo places them,
// antialiased, and saved by GDI+'s PNG encoder.
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/platform/wide_text_windows.h"
#include "tools/hvxhost/waveform/picture.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cmath>
#include <memory>

namespace hvxhost {

namespace {

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpStatus;

// GDI+'s PNG encoder.
constexpr CLSID kPngEncoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// Turns a GDI+ status into a Failure, with `what` naming the step: "pen" and status 3 read "GDI+
// pen failed (status 3)". As it throws in the middle of drawing, objects need an owner before the
// next Check.
void Check(GpStatus status, const char* what) {
  if (status != Gdiplus::Ok) {
    throw Failure(std::string("cannot draw the picture: GDI+ ") + what + " failed (status " +
                  std::to_string(static_cast<int>(status)) + ")");
  }
}

// Packs the colour as 0xAARRGGBB. Red 255, green 128, blue 0 with alpha 0.5 gives 0x80FF8000, as
// 127.5 rounds to 128. Alpha must lie within 0 to 1 to fit its eight bits.
Gdiplus::ARGB Argb(Colour colour) {
  const auto alpha = static_cast<Gdiplus::ARGB>(std::lround(colour.alpha * 255.0));
  return alpha << 24 | Gdiplus::ARGB{colour.red} << 16 | Gdiplus::ARGB{colour.green} << 8 |
         colour.blue;
}

// GDI+ objects, each freed by its own function.
struct Deleter {
  void operator()(Gdiplus::GpBrush* brush) const { gp::GdipDeleteBrush(brush); }
  void operator()(Gdiplus::GpPen* pen) const { gp::GdipDeletePen(pen); }
  void operator()(Gdiplus::GpPath* path) const { gp::GdipDeletePath(path); }
  void operator()(Gdiplus::GpFont* font) const { gp::GdipDeleteFont(font); }
  void operator()(Gdiplus::GpFontFamily* family) const { gp::GdipDeleteFontFamily(family); }
  void operator()(Gdiplus::GpGraphics* graphics) const { gp::GdipDeleteGraphics(graphics); }
  // Bitmaps are freed here too, since RenderWaveformPng holds its bitmap as a GpImage.
  void operator()(Gdiplus::GpImage* image) const { gp::GdipDisposeImage(image); }
  void operator()(Gdiplus::GpStringFormat* format) const { gp::GdipDeleteStringFormat(format); }
};
// The pointer's static type picks the Deleter overload, so T must be one of the types listed there
// or a class derived from one.
template <typename T>
using Owned = std::unique_ptr<T, Deleter>;

// The solid fill is returned as its base type, whose delete function frees it. Used as a temporary
// in a call, the brush lives until that whole statement ends.
Owned<Gdiplus::GpBrush> Brush(Colour colour) {
  Gdiplus::GpSolidFill* fill = nullptr;
  Check(gp::GdipCreateSolidFill(Argb(colour), &fill), "brush");
  return Owned<Gdiplus::GpBrush>(fill);
}

// A fresh pen, one pixel wide, for each call: dashes or joins set on it cannot carry over to
// another shape, so no reset is needed.
Owned<Gdiplus::GpPen> Pen(Colour colour) {
  Gdiplus::GpPen* pen = nullptr;
  Check(gp::GdipCreatePen1(Argb(colour), 1.0f, Gdiplus::UnitPixel, &pen), "pen");
  return Owned<Gdiplus::GpPen>(pen);
}

class GdiplusCanvas final : public Canvas {
 public:
  // `graphics` is borrowed and must outlive the canvas. The font family and string format are
  // owned, and have to be released while the GDI+ session still runs.
  explicit GdiplusCanvas(Gdiplus::GpGraphics* graphics) : graphics_(graphics) {
    // The system's own sans-serif, or one that Wine finds among the fonts of
    // the machine it runs on.
    for (const wchar_t* name : {L"Segoe UI", L"Arial", L"Tahoma", L"DejaVu Sans"}) {
      Gdiplus::GpFontFamily* family = nullptr;
      // A missing font is no error here; the first name found wins.
      if (gp::GdipCreateFontFamilyFromName(name, nullptr, &family) == Gdiplus::Ok) {
        family_.reset(family);
        break;
      }
    }
    // With none of the names installed, GDI+'s generic family is the last resort, and failing to
    // get that one does throw.
    if (!family_) {
      Gdiplus::GpFontFamily* family = nullptr;
      Check(gp::GdipGetGenericFontFamilySansSerif(&family), "sans-serif font");
      family_.reset(family);
    }
    UINT16 emHeight = 0;
    UINT16 ascent = 0;
    Check(gp::GdipGetEmHeight(family_.get(), Gdiplus::FontStyleRegular, &emHeight), "font metrics");
    Check(gp::GdipGetCellAscent(family_.get(), Gdiplus::FontStyleRegular, &ascent), "font metrics");
    // Both metrics are in the font's design units, so their ratio scales to any text size: 1800
    // over 2000 gives 0.9. An em height of 0 would divide by zero, hence the fixed ratio.
    ascentPerEm_ = emHeight == 0 ? 0.8 : static_cast<double>(ascent) / emHeight;
    Gdiplus::GpStringFormat* format = nullptr;
    // The typographic format leaves out the padding GDI+ otherwise adds around text, which would
    // shift centred and right-aligned labels.
    Check(gp::GdipStringFormatGetGenericTypographic(&format), "string format");
    format_.reset(format);
  }

  void Rect(double x, double y, double width, double height, Colour fill,
            const Colour* stroke) override {
    Check(gp::GdipFillRectangle(graphics_, Brush(fill).get(), Real(x), Real(y), Real(width),
                                Real(height)),
          "rectangle");
    if (stroke == nullptr) return;
    // Half-pixel positions put one-pixel lines on whole pixels, unblurred.
    Check(gp::GdipDrawRectangle(graphics_, Pen(*stroke).get(), Real(x + 0.5), Real(y + 0.5),
                                Real(width - 1.0), Real(height - 1.0)),
          "rectangle");
  }

  void Line(Point from, Point to, Colour stroke, bool dashed, const char*) override {
    const Owned<Gdiplus::GpPen> pen = Pen(stroke);
    if (dashed) {
      // In pen widths: 4 pixels drawn, 4 left.
      const Gdiplus::REAL dashes[] = {4.0f, 4.0f};
      Check(gp::GdipSetPenDashArray(pen.get(), dashes, 2), "dashes");
    }
    Check(gp::GdipDrawLine(graphics_, pen.get(), Crisp(from.x), Crisp(from.y), Crisp(to.x),
                           Crisp(to.y)),
          "line");
  }

  void Shapes(const std::vector<std::vector<Point>>& outlines, Colour colour,
              const char*) override {
    Gdiplus::GpPath* created = nullptr;
    // Winding fill, cairo's default as well, keeps overlapping outlines that run the same way
    // solid, where alternate fill would leave holes.
    Check(gp::GdipCreatePath(Gdiplus::FillModeWinding, &created), "path");
    const Owned<Gdiplus::GpPath> path(created);
    std::vector<Gdiplus::PointF> points;
    for (const auto& outline : outlines) {
      // An outline without points has no line to add, so it starts no figure.
      if (outline.empty()) continue;
      points.clear();
      for (const Point& point : outline) points.emplace_back(Real(point.x), Real(point.y));
      // A new figure keeps this outline from being joined to the previous one by a stray line.
      Check(gp::GdipStartPathFigure(path.get()), "path");
      Check(gp::GdipAddPathLine2(path.get(), points.data(), static_cast<INT>(points.size())),
            "path");
      // Adds the edge from the last point back to the first.
      Check(gp::GdipClosePathFigure(path.get()), "path");
    }
    Check(gp::GdipFillPath(graphics_, Brush(colour).get(), path.get()), "fill");
    const Owned<Gdiplus::GpPen> pen = Pen(colour);
    Check(gp::GdipSetPenLineJoin(pen.get(), Gdiplus::LineJoinRound), "line join");
    // Drawn over the fill in the same colour, so that an outline with no height, and so no area,
    // still shows as a line.
    Check(gp::GdipDrawPath(graphics_, pen.get(), path.get()), "outline");
  }

  void Text(Point at, const std::string& text, double size, Anchor anchor, Colour fill) override {
    Gdiplus::GpFont* created = nullptr;
    // Sizes are in pixels, so the text does not grow or shrink with a screen's resolution.
    Check(gp::GdipCreateFont(family_.get(), Real(size), Gdiplus::FontStyleRegular,
                             Gdiplus::UnitPixel, &created),
          "font");
    const Owned<Gdiplus::GpFont> font(created);
    const std::wstring wide = WideText(text);
    // A layout box of zero width and height sets no limit, so the text is neither wrapped nor cut.
    const Gdiplus::RectF unbounded(0.0f, 0.0f, 0.0f, 0.0f);
    Gdiplus::RectF extent;
    Check(gp::GdipMeasureString(graphics_, wide.c_str(), static_cast<INT>(wide.size()), font.get(),
                                &unbounded, format_.get(), &extent, nullptr, nullptr),
          "text measure");
    double x = at.x;
    // The measured width moves the start left: a width of 30 moves it by 15 for Middle and by 30
    // for End.
    if (anchor == Anchor::Middle) x -= extent.Width / 2.0;
    if (anchor == Anchor::End) x -= extent.Width;
    // cairo places text by its baseline, GDI+ by the top of its line.
    const Gdiplus::RectF box(Real(x), Real(at.y - size * ascentPerEm_), 0.0f, 0.0f);
    // With a baseline at 100, size 12 and an ascent of 0.9 per em, the box starts at 100 - 10.8 =
    // 89.2.
    Check(gp::GdipDrawString(graphics_, wide.c_str(), static_cast<INT>(wide.size()), font.get(),
                             &box, format_.get(), Brush(fill).get()),
          "text");
  }

 private:
  static Gdiplus::REAL Real(double value) { return static_cast<Gdiplus::REAL>(value); }
  // The centre of a pixel in the canvas's coordinates, which the half-pixel shift set up in
  // RenderWaveformPng makes the same as cairo's.
  static Gdiplus::REAL Crisp(double value) { return Real(std::floor(value) + 0.5); }

  Gdiplus::GpGraphics* graphics_;
  Owned<Gdiplus::GpFontFamily> family_;
  double ascentPerEm_ = 0.8;
  Owned<Gdiplus::GpStringFormat> format_;
};

// GDI+ started for one picture and shut down after it.
class GdiplusSession {
 public:
  // If start-up fails, the constructor throws and the destructor does not run, so nothing is shut
  // down that never started.
  GdiplusSession() {
    const Gdiplus::GdiplusStartupInput input;
    Check(Gdiplus::GdiplusStartup(&token_, &input, nullptr), "start-up");
  }
  ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }
  // A copy would shut the same token down a second time.
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

 private:
  ULONG_PTR token_ = 0;
};

// Lets GDI+ write the PNG to a stream in memory, then copies the bytes out. The image is borrowed,
// and the session must still be running.
std::vector<uint8_t> EncodePng(Gdiplus::GpImage* image) {
  IStream* stream = nullptr;
  // The null handle makes the stream allocate its own memory, and TRUE makes it free that memory
  // on its last release.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
    throw Failure("cannot draw the picture: no memory for its PNG bytes");
  }
  // Owned before the encoder runs, so a failing Check still releases the stream.
  const std::unique_ptr<IStream, void (*)(IStream*)> owned(stream,
                                                           [](IStream* s) { s->Release(); });
  Check(gp::GdipSaveImageToStream(image, stream, &kPngEncoder, nullptr), "PNG encoder");
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  // The length comes from the stream, since its memory block can be larger than what was written.
  // The handle still belongs to the stream and is not freed here.
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(GetHGlobalFromStream(stream, &memory))) {
    throw Failure("cannot draw the picture: its PNG bytes cannot be read back");
  }
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
  // The copy must be made before the unlock and before the stream's release frees the memory.
  std::vector<uint8_t> png(bytes, bytes + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return png;
}

}  // namespace

// The cairo source defines the same two functions, so a program can link just one of the two.
bool PngAvailable() { return true; }

std::vector<uint8_t> RenderWaveformPng(const WaveformColumns& columns,
                                       const WaveformCaption& caption, uint32_t laneHeight) {
  // Declared first and so destroyed last: the image, graphics and canvas below must be freed
  // before GDI+ shuts down, also when a Check throws.
  const GdiplusSession session;
  const PictureSize size = WaveformSize(columns, laneHeight);
  Gdiplus::GpBitmap* bitmap = nullptr;
  // A stride of 0 and no pixel pointer make GDI+ allocate the pixels itself. The format has no
  // alpha, so the picture is opaque.
  Check(gp::GdipCreateBitmapFromScan0(static_cast<INT>(size.width), static_cast<INT>(size.height),
                                      0, PixelFormat24bppRGB, nullptr, &bitmap),
        "bitmap");
  const Owned<Gdiplus::GpImage> image(bitmap);
  {
    // The inner block ends the drawing: canvas and graphics are released before the image is
    // encoded.
    Gdiplus::GpGraphics* created = nullptr;
    Check(gp::GdipGetImageGraphicsContext(image.get(), &created), "drawing");
    const Owned<Gdiplus::GpGraphics> graphics(created);
    // Opaque black, as a new cairo image surface starts out, so translucent colours blend over the
    // same ground.
    Check(gp::GdipGraphicsClear(graphics.get(), 0xff000000), "clear");
    Check(gp::GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias), "smoothing");
    // cairo's pixel x spans x to x + 1, GDI+'s x - 0.5 to x + 0.5.
    Check(gp::GdipSetPixelOffsetMode(graphics.get(), Gdiplus::PixelOffsetModeNone), "offset");
    // Moves drawing half a pixel left and up: a line at 10.5, the middle of cairo's pixel 10,
    // lands on 10.0, the middle of GDI+'s.
    Check(
        gp::GdipTranslateWorldTransform(graphics.get(), -0.5f, -0.5f, Gdiplus::MatrixOrderPrepend),
        "offset");
    // Grey antialiasing rather than ClearType, which would leave coloured fringes in a saved
    // picture.
    Check(gp::GdipSetTextRenderingHint(graphics.get(), Gdiplus::TextRenderingHintAntiAlias),
          "text");
    GdiplusCanvas canvas(graphics.get());
    DrawWaveform(canvas, columns, caption, laneHeight);
  }
  return EncodePng(image.get());
}

}  // namespace hvxhost
