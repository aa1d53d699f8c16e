// The PNG picture of a waveform is the one the Linux build draws with cairo,
// wherever it is drawn: each build's picture is compared with a reference
// that cairo drew (tests/tools/fixtures/waveform_reference.png), pixel by
// pixel inside the lanes, where the bands and marks are and no text is.
// Anti-aliasing may differ a little at an edge; a band, a lane or a mark in
// another place may not. The labels around the lanes are left out: their
// glyphs are the system's fonts'.
#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/waveform/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(HVXHOST_WITH_CAIRO)
#  include <cairo.h>
#elif defined(_WIN32)
#  include <windows.h>
#  include <objidl.h>
#  include <gdiplus.h>
#endif

#if defined(HVXHOST_WITH_CAIRO) || defined(_WIN32)

namespace {

using hvxhost::ChannelBuffers;
using hvxhost::WaveformColumns;

constexpr uint32_t kLane = 120;
constexpr uint32_t kColumns = 300;

struct Rgb {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue, row by row
  const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t{y} * width + x) * 3]; }
};

#  ifdef HVXHOST_WITH_CAIRO
struct PngReader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->at + length > reader->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(reader->bytes.begin() + static_cast<std::ptrdiff_t>(reader->at), length, data);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

Rgb Decode(const std::vector<uint8_t>& png) {
  PngReader reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  Rgb rgb;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    rgb.width = static_cast<uint32_t>(cairo_image_surface_get_width(surface));
    rgb.height = static_cast<uint32_t>(cairo_image_surface_get_height(surface));
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (uint32_t y = 0; y < rgb.height; ++y) {
      for (uint32_t x = 0; x < rgb.width; ++x) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, data + y * stride + size_t{x} * 4, 4);
        rgb.pixels.insert(rgb.pixels.end(),
                          {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel)});
      }
    }
  }
  cairo_surface_destroy(surface);
  return rgb;
}
#  else
Rgb Decode(const std::vector<uint8_t>& png) {
  namespace gp = Gdiplus::DllExports;
  Rgb rgb;
  ULONG_PTR token = 0;
  const Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return rgb;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, png.size());
  std::memcpy(GlobalLock(memory), png.data(), png.size());
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream)) &&
      gp::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok) {
    UINT width = 0, height = 0;
    gp::GdipGetImageWidth(bitmap, &width);
    gp::GdipGetImageHeight(bitmap, &height);
    rgb.width = width;
    rgb.height = height;
    for (UINT y = 0; y < height; ++y) {
      for (UINT x = 0; x < width; ++x) {
        Gdiplus::ARGB pixel = 0;
        gp::GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &pixel);
        rgb.pixels.insert(rgb.pixels.end(),
                          {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel)});
      }
    }
    gp::GdipDisposeImage(bitmap);
  }
  if (stream != nullptr) stream->Release();
  Gdiplus::GdiplusShutdown(token);
  return rgb;
}
#  endif

// Two channels whose level rises and falls across the picture, with a
// stretch of silence, so that the bands have edges of every slope.
std::vector<uint8_t> Draw(float gain) {
  constexpr uint32_t kFrames = 24000;
  WaveformColumns columns(2, kColumns, kFrames);
  ChannelBuffers buffers(2, kFrames);
  for (uint32_t f = 0; f < kFrames; ++f) {
    const double envelope = std::sin(3.14159265 * f / kFrames);
    const double tone = std::sin(f * 0.37) * (f > 15000 && f < 17000 ? 0.0 : 1.0);
    buffers.pointers()[0][f] = static_cast<float>(gain * envelope * tone);
    buffers.pointers()[1][f] = static_cast<float>(gain * (1.0 - envelope) * 0.9 * tone);
  }
  columns.Add(buffers, kFrames);
  hvxhost::WaveformCaption caption;
  caption.title = "reference";
  caption.sampleRate = 8000;
  caption.frames = kFrames;
  return hvxhost::RenderWaveformPng(columns, caption, kLane);
}

// The share of pixels inside the lanes whose colour differs from the
// reference's by more than anti-aliasing would make it differ.
double Differing(const Rgb& picture, const Rgb& reference) {
  size_t differing = 0;
  size_t compared = 0;
  for (uint32_t lane = 0; lane < 2; ++lane) {
    const uint32_t top = hvxhost::kPlotTop + lane * (kLane + 12);
    for (uint32_t y = top; y < top + kLane; ++y) {
      for (uint32_t x = hvxhost::kPlotLeft; x < hvxhost::kPlotLeft + kColumns; ++x) {
        int most = 0;
        for (int c = 0; c < 3; ++c)
          most = std::max(most, std::abs(picture.At(x, y)[c] - reference.At(x, y)[c]));
        differing += most > 64 ? 1 : 0;
        ++compared;
      }
    }
  }
  return static_cast<double>(differing) / static_cast<double>(compared);
}

const char* const kReference = DZ_SOURCE_DIR "/tests/tools/fixtures/waveform_reference.png";

TEST(WaveformPicture, IsTheOneLinuxDraws) {
  ASSERT_TRUE(hvxhost::PngAvailable());
  const std::vector<uint8_t> png = Draw(0.9f);
  // How the reference was drawn: by this test on Linux, with cairo.
  if (const char* redraw = std::getenv("DZ_REDRAW_WAVEFORM_REFERENCE")) {
    fixtures::WriteFile(redraw, png);
  }
  const Rgb reference = Decode(fixtures::ReadFile(kReference));
  const Rgb picture = Decode(png);
  ASSERT_GT(reference.width, 0u);
  ASSERT_EQ(picture.width, reference.width);
  ASSERT_EQ(picture.height, reference.height);
  EXPECT_LT(Differing(picture, reference), 0.01);

  // The comparison sees a picture of the same sound at a lower level.
  const Rgb quieter = Decode(Draw(0.75f));
  ASSERT_EQ(quieter.height, reference.height);
  EXPECT_GT(Differing(quieter, reference), 0.03);
}

}  // namespace

#endif
