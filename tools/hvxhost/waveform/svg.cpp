/*
 * Writes the waveform picture as SVG text. RenderWaveformSvg opens the root element in a string
 * and gives SvgCanvas a reference to that string; DrawWaveform then appends elements through the
 * canvas in painting order, and the root is closed last. Coordinates go through Number, and text
 * content through Escape.
 */
#include "tools/hvxhost/waveform/picture.h"

#include <cstdio>
#include <string>

namespace hvxhost {

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Works in a single pass, so the ampersand of an entity it has just written is not escaped again.
// Without it a title such as "A & B" would make the XML malformed.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Leaves alpha out; where it matters, Opacity writes it as an attribute of its own.
std::string Rgb(Colour colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// Empty for opaque colours, as SVG's default is opaque. Only Rect calls this, so the alpha of a
// colour given to Line, Shapes or Text has no effect.
std::string Opacity(const char* attribute, Colour colour) {
  return colour.alpha < 1.0 ? std::string(" ") + attribute + "=\"" + Number(colour.alpha) + "\""
                            : "";
}

class SvgCanvas final : public Canvas {
 public:
  // Keeps a reference: the string must outlive the canvas.
  explicit SvgCanvas(std::string& out) : out_(out) {}

  void Rect(double x, double y, double width, double height, Colour fill,
            const Colour* stroke) override {
    out_ += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
            "\" height=\"" + Number(height) + "\" fill=\"" + Rgb(fill) + "\"" +
            Opacity("fill-opacity", fill) +
            (stroke ? " stroke=\"" + Rgb(*stroke) + "\"" : std::string()) + "/>\n";
  }

  void Line(Point from, Point to, Colour stroke, bool dashed, const char* role) override {
    out_ += "<line" + (role ? " class=\"" + std::string(role) + "\"" : std::string()) + " x1=\"" +
            Number(from.x) + "\" y1=\"" + Number(from.y) + "\" x2=\"" + Number(to.x) + "\" y2=\"" +
            Number(to.y) + "\" stroke=\"" + Rgb(stroke) + "\"" +
            (dashed ? " stroke-dasharray=\"4 4\"" : "") + "/>\n";
  }

  // Puts the outlines into one path element, each as a subpath from M to Z. Unlike in Line, role
  // must not be null once there is an outline to draw.
  void Shapes(const std::vector<std::vector<Point>>& outlines, Colour colour,
              const char* role) override {
    if (outlines.empty()) return;
    std::string path;
    for (const auto& outline : outlines) {
      for (size_t i = 0; i < outline.size(); ++i) {
        path += (i == 0 ? "M" : "L") + Number(outline[i].x) + "," + Number(outline[i].y);
      }
      path += "Z";
    }
    out_ += "<path class=\"" + std::string(role) + "\" d=\"" + path + "\" fill=\"" + Rgb(colour) +
            "\" stroke=\"" + Rgb(colour) + "\" stroke-width=\"1\" stroke-linejoin=\"round\"/>\n";
  }

  void Text(Point at, const std::string& text, double size, Anchor anchor, Colour fill) override {
    // Indexed by the enum's value, so the order must match Anchor's.
    const char* anchors[] = {"start", "middle", "end"};
    out_ += "<text x=\"" + Number(at.x) + "\" y=\"" + Number(at.y) + "\" font-size=\"" +
            Number(size) + "\" text-anchor=\"" + anchors[static_cast<int>(anchor)] + "\" fill=\"" +
            Rgb(fill) + "\">" + Escape(text) + "</text>\n";
  }

  // Opens a group that EndLane closes; an unpaired call would leave the XML malformed.
  void BeginLane() override { out_ += "<g class=\"lane\">\n"; }
  void EndLane() override { out_ += "</g>\n"; }

 private:
  std::string& out_;
};

}  // namespace

std::string RenderWaveformSvg(const WaveformColumns& columns, const WaveformCaption& caption,
                              uint32_t laneHeight) {
  const PictureSize size = WaveformSize(columns, laneHeight);
  const std::string width = std::to_string(size.width);
  const std::string height = std::to_string(size.height);
  // The viewBox equals the size, so one unit is one pixel.
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                    height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" font-family=\"sans-serif\">\n";
  SvgCanvas canvas(svg);
  DrawWaveform(canvas, columns, caption, laneHeight);
  svg += "</svg>\n";
  return svg;
}

}  // namespace hvxhost
