// render_scene [file.png]: draws a sample scene with the graphics library (an
// EQ panel frame, then filled and stroked shapes at every sample count and
// fill rule, and text in both fonts) and writes it as a PNG for looking at.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/render_scene/eq_scene.h"
#include "graphics/init.h"
#include "tools/render_scene/png_writer.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"
#include "tools/render_scene/scene_painter.h"
#include "graphics/shapes.h"
#include "graphics/text.h"

namespace {
constexpr int kWidth = 972;
constexpr int kPanelHeight = 233;
constexpr int kDemoHeight = 372;
constexpr int kGap = 4;
// The panel, the gap and the demo are stacked: 233 + 4 + 372 = 609 rows.
constexpr int kHeight = kPanelHeight + kGap + kDemoHeight;
constexpr double kPi = 3.141592653589793;
constexpr LArgb kLabel = 0xFFA0A0A0u;

// The panel's level labels and frequency legend.
void DrawPanelText(LRenderBuffer& buffer, const eqscene::Layout& layout) {
  LAuxSmText text(&buffer);
  for (int i = 0; i <= 6; ++i) {
    // The last three labels, -12 to -24, fill all three digits of the format and start two pixels
    // further right.
    const int x = static_cast<int>(layout.left) - (i <= 3 ? 33 : 31);
    // One label per 6 dB, about 32.8 pixels apart in the default layout, each starting 3 pixels
    // above its level line.
    const int y = static_cast<int>(layout.top - 3 + i * (layout.plotHeight / 36 * 6));
    text.Printf(x, y, kLabel, "%3ddB", 12 - 6 * i);
  }
  const int hz[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  for (const int f : hz) {
    const int x = static_cast<int>(layout.XForHz(f));
    if (f >= 1000) {
      text.Printf(x - 6, static_cast<int>(layout.top + layout.plotHeight + 6), kLabel, "%dK", f / 1000);
    } else {
      text.Printf(x - 6, static_cast<int>(layout.top + layout.plotHeight + 6), kLabel, "%d", f);
    }
  }
}

std::vector<LVec2f> Star(float cx, float cy, float r) {
  std::vector<LVec2f> star;
  for (int i = 0; i < 5; ++i) {
    // Each step turns 144 degrees, so the outline visits every second tip and crosses itself. The
    // middle is wound twice: a hole under even-odd, solid under non-zero. The first tip points up
    // because y grows downwards.
    const double a = -kPi / 2 + i * 4 * kPi / 5;
    star.emplace_back(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
  }
  return star;
}

// Every character of the two fonts, the anti-aliased one in two colours.
void DrawFonts(LRenderBuffer& buffer, int y) {
  LAuxSmText loader;  // the default constructor unpacks the anti-aliased font
  LAuxSmText text(&buffer);
  std::string all;
  // Codes 33 to 126 are the 94 printable characters without the space.
  for (int ch = 33; ch < 127; ++ch) all += static_cast<char>(ch);
  text.Printf(20, y, kLabel, "1-bit font:");
  // The string contains a percent sign, so it must be passed as an argument and not as the format.
  text.Printf(110, y, 0xFFFFFFFFu, "%s", all.c_str());
  // Everything printed from here on uses the anti-aliased font, so loader has to be constructed
  // before this point.
  text.SetMode(0);
  text.Printf(20, y + 14, kLabel, "Anti-aliased:");
  text.Printf(110, y + 14, 0xFFFFFFFFu, "%s", all.c_str());
  text.Printf(110, y + 28, 0xFFFFB74Du, "The quick brown fox jumps over the lazy dog: 0123456789 -12.5dB @ 1.2kHz, Q 0.71");
}

// Filled and stroked shapes under every mode, with captions.
void DrawDemo(LRenderBuffer& buffer) {
  buffer.Clear(0xFF1C2024u);
  LAuxSmText text(&buffer);
  LRasEdgeFlag ras(&buffer);

  // A pentagram under each rule and sample count.
  const unsigned modes[] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14};
  // The low digit of a mode picks the sample count and 0x10 the non-zero rule: i = 6 is mode 0x13,
  // captioned NZ16 because 4 << (6 % 4) is 16.
  for (int i = 0; i < 8; ++i) {
    const float cx = 40.0f + 58.0f * static_cast<float>(i);
    const std::vector<LVec2f> star = Star(cx, 50, 30);
    ras.SetMode(modes[i]);
    ras.AddPolygon(star.data(), static_cast<int>(star.size()), nullptr);
    ras.Render(i < 4 ? 0xFF4FC3F7u : 0xFFFFB74Du);
    text.Printf(static_cast<int>(cx) - 15, 88, kLabel, "%s%d", i < 4 ? "EO" : "NZ", 4 << (i % 4));
  }

  // Translucent overlapping circles and a ring made of two ellipses.
  LEllipse ellipse;
  const LArgb circles[] = {0x80FF5252u, 0x8069F0AEu, 0x80448AFFu};
  for (int i = 0; i < 3; ++i) {
    ellipse.Init(520.0f + 24.0f * static_cast<float>(i), 45.0f + (i == 1 ? 22.0f : 0.0f), 28, 28, 1, 0);
    ras.SetMode(0x03);
    ras.AddShape(ellipse, nullptr);
    // Rendered one at a time, so the half-transparent colours blend where the circles overlap; a
    // single render would merge them into one shape.
    ras.Render(circles[i]);
  }
  // Here both ellipses go in before the one Render, and even-odd turns the inner one into a hole,
  // leaving a band 12 pixels wide on the axes.
  ras.SetMode(0x03);
  ellipse.Init(660, 55, 40, 26, 1, 0);
  ras.AddShape(ellipse, nullptr);
  ellipse.Init(660, 55, 28, 14, 1, 0);
  ras.AddShape(ellipse, nullptr);
  ras.Render(0xFFE0E0E0u);
  text.Printf(500, 100, kLabel, "circles and a ring");

  // A gauge of ring sectors.
  LRingSector sector;
  for (int i = 0; i < 12; ++i) {
    // A sweep of 24 degrees at steps of 24.5 leaves half a degree between neighbours; the twelve
    // sectors span 293.5 degrees.
    sector.Init(820, 70, 30, 30, 48, 48, 24, -135.0f + 24.5f * static_cast<float>(i), 1, 0);
    ras.SetMode(0x03);
    ras.AddShape(sector, nullptr);
    ras.Render(i < 8 ? 0xFF66BB6Au : 0xFFEF5350u);
  }
  text.Printf(785, 124, kLabel, "ring sectors");

  // A wave stroked at several widths.
  LStroker stroker;
  const float widths[] = {1.0f, 1.5f, 3.0f, 5.0f};
  for (int k = 0; k < 4; ++k) {
    std::vector<LVec2f> wave;
    for (int j = 0; j < 200; ++j) {
      const double x = 20 + j * 4.6;
      // Rows are 38 pixels apart and the wave swings 12 either way, so neighbours stay clear of
      // each other. The last x is 20 + 199 * 4.6 = 935.4, just left of the width caption at 940.
      wave.emplace_back(static_cast<float>(x), static_cast<float>(150 + 38 * k + 12 * std::sin(j * 0.11 + k)));
    }
    stroker.SetWidth(widths[k]);
    stroker.Stroke(wave.data(), static_cast<int>(wave.size()));
    ras.SetMode(0x03);
    ras.AddShape(stroker, nullptr);
    ras.Render(0xFFFFFFFFu);
    text.Printf(940, 146 + 38 * k, kLabel, "%.1f", static_cast<double>(widths[k]));
  }
  text.Printf(20, 300, kLabel, "Edge-flag rasterizer: 4, 8, 16 and 32 samples, even-odd and non-zero rules.");
  DrawFonts(buffer, 322);
}
}  // namespace

int main(int argc, char** argv) {
  // A leading dash is refused so that a mistyped option does not become a file name.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: render_scene [OUTPUT.png]   (default scene.png)\n");
    return 2;
  }
  const std::string path = argc > 1 ? argv[1] : "scene.png";
  LInit();
  // The gap rows are not drawn by either buffer and keep this opaque black.
  std::vector<LArgb> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);

  LRenderBuffer panel;
  LRenderBuffer demo;
  // Attach takes the stride in bytes, while WritePng below takes its pitch in pixels.
  const int stride = kWidth * static_cast<int>(sizeof(LArgb));
  // Both buffers are windows on the one vector, the demo starting at row 237, so the vector must
  // not be resized while they are in use.
  if (panel.Attach(pixels.data(), kWidth, kPanelHeight, stride) != 0 ||
      demo.Attach(pixels.data() + static_cast<std::size_t>(kWidth) * (kPanelHeight + kGap), kWidth, kDemoHeight,
                  stride) != 0) {
    std::fprintf(stderr, "render_scene: cannot attach the picture\n");
    return 1;
  }

  const eqscene::Layout layout;
  ScenePainter painter(&panel);
  // Mode 0x02 gives the band areas 8 samples and 0x03 the fine fills 16. The frame clears the
  // panel first, so the labels have to be drawn after it.
  painter.Draw(eqscene::PanelFrame(layout), 0x02, 0x03);  // the panel's own modes
  DrawPanelText(panel, layout);
  DrawDemo(demo);

  std::string error;
  if (!WritePng(path, pixels.data(), kWidth, kHeight, kWidth, error)) {
    std::fprintf(stderr, "render_scene: %s\n", error.c_str());
    return 1;
  }
  std::printf("render_scene: wrote %s (%d x %d)\n", path.c_str(), kWidth, kHeight);
  return 0;
}
