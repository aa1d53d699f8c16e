// PNG pictures in a build without cairo, which draws them.
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/waveform/picture.h"

namespace hvxhost {

bool PngAvailable() { return false; }

std::vector<uint8_t> RenderWaveformPng(const WaveformColumns&, const WaveformCaption&, uint32_t) {
  throw Failure(
      "PNG pictures are not available: this build of hvxhost has no cairo to draw them; "
      "name the output .svg");
}

}  // namespace hvxhost
