/*
 * Paints the equaliser panel into a render buffer: levels in dB over a logarithmic frequency axis,
 * with the slots' curves, their sum and the handles on top. Each drawing step builds its own
 * EqPlot from the client rectangle and turns values into pixel positions; curves and handle shapes
 * then go through m_ras. Painting also moves state on, since fades, pulses and handle positions
 * are written back into the slots. The rasteriser, shapes and point arrays are members reused from
 * step to step, so one painter serves one frame at a time.
 */
#include "eqpanel/panel_painter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "eqpanel/band_curve.h"
#include "eqpanel/handle_glyphs.h"
#include "graphics/color.h"
#include "graphics/image.h"
#include "graphics/line.h"
#include "graphics/text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr auto kAxisDecades = static_cast<float>(EQ_AXIS_DECADES);
// The grid's level lines and labels, every 6 dB from the plot's top.
constexpr int kGridStepDb = 6;
// A pass filter's handle sits this far below its gain.
constexpr float kPassHandleDropDb = 22.0f;

constexpr LArgb kScaleTextColour = 0xFFA0A0A0u;
constexpr LArgb kShadowColour = 0x7F000000u;
// The alpha byte is zero because DrawHandle fills it in from the slot's fade.
constexpr LArgb kValueTextColour = 0x00969696u;
constexpr LArgb kHandleIdle = 0x787878u;       // nothing selected
constexpr LArgb kHandleSelected = 0xFF0A0Au;   // this slot selected
constexpr LArgb kLabelOther = 0xC8C8C8u;

// Frequencies in Hz of the vertical grid lines. DrawGrid loops to a literal 22 and picks entries
// 0, 9 and 18 by index, so a change here must be followed there.
constexpr std::uint16_t DRAW_COL[22] = {20,   30,   40,   50,   70,   100,  150,  200,   300,   500,   700,
                                        1000, 1500, 2000, 3000, 4000, 5000, 7000, 10000, 13000, 16000, 20000};
// The runs of blanks place the labels, so unlike the lines of DRAW_COL they do not stretch with
// the plot's width.
constexpr const char* kLegend =
    "20      30    40   50    70     100           200     300       500    700     1K           2K      3K    4K   5K"
    "    7K     10K           20K";

// Slot fills and outlines use the 8-sample mode, the sum curve and handles the 16-sample one.
constexpr unsigned kFillMode = LRasEdgeFlag::kModeSamples8;
constexpr unsigned kShapeMode = LRasEdgeFlag::kModeSamples16;
constexpr std::uint32_t kFadeInMs = 400;
constexpr std::uint32_t kFadeOutMs = 300;
constexpr std::uint32_t kPulseMs = 400;

// Replaces any alpha already in rgb. alpha must lie in 0 to 255, as higher bits are shifted out:
// 0xCC with 0x787878 gives 0xCC787878.
LArgb WithAlpha(LArgb rgb, std::uint32_t alpha) { return (rgb & 0x00FFFFFFu) | alpha << 24; }

// The axis starts at 10 Hz, so 1000 Hz, with a log10 of 3, lies two decades right of the left
// edge. A frequency of 0 gives minus infinity, which DrawHandle has to catch.
float FrequencyX(const EqPlot& plot, float freq) {
  return plot.left + static_cast<float>(std::log10(freq) - 1.0) * (plot.width / kAxisDecades);
}

}  // namespace

EqPlot::EqPlot(const LRect& client) {
  LRect r = client;
  r.Inflate(-EQ_PLOT_LEFT, -EQ_PLOT_TOP, -EQ_PLOT_RIGHT, -EQ_PLOT_BOTTOM);
  left = static_cast<float>(r.x1);
  top = static_cast<float>(r.y1);
  width = static_cast<float>(r.Width());
  height = static_cast<float>(r.Height());
}

// Infinite levels end on an edge as well, which keeps the curve points finite; a NaN fails both
// comparisons and is returned as it is.
float EqPlot::CurveY(float db) const {
  const float y = LevelY(db);
  if (y < top) return top;
  if (y > top + height) return top + height;
  return y;
}

EqPanelPainter::EqPanelPainter() : m_sumCurve{}, m_sumPoly{}, m_fillPoly{} {}

void EqPanelPainter::DrawBackground(LRenderBuffer& buffer, const LRect& client) {
  buffer.Clear(EQ_BACKGROUND);
  DrawGrid(client, buffer);
}

// The slots are walked twice so that every handle lies above all curves and the sum. The curve
// pass must come first for another reason too: it sets slot.alpha, which DrawHandle reads for the
// value text.
void EqPanelPainter::DrawFrame(LRenderBuffer& buffer, const LRect& client, EqPanelModel& model, std::uint32_t now) {
  m_ras.Attach(&buffer);
  DrawBackground(buffer, client);
  for (int i = 0; i < model.m_bandCount; ++i) DrawBandCurve(client, buffer, model.m_bands[i], now);
  DrawSumCurve(client, buffer, model);
  for (int i = 0; i < model.m_bandCount; ++i) DrawHandle(client, buffer, model, model.m_bands[i], now);
}

void EqPanelPainter::DrawGrid(const LRect& client, LRenderBuffer& buffer) {
  const EqPlot plot(client);
  const float left = plot.left, top = plot.top, w = plot.width, h = plot.height;
  LAuxLine line(&buffer);

  line.DrawLine(left, top + 1, left, top + h, EQ_BORDER_COLOUR);
  line.DrawLine(left + 1, top + 1, left + 1, top + h, EQ_BORDER_COLOUR);
  for (int db = 0; db <= EQ_PLOT_DB; db += kGridStepDb) {
    const auto y = static_cast<float>(top + db * static_cast<double>(h) / EQ_PLOT_DB);
    line.DrawLine(left, y, left + w, y, EQ_LEVEL_LINE_COLOUR);
  }
  line.DrawLine(left, top + h, left + w, top + h, EQ_LEVEL_LINE_COLOUR);
  line.DrawLine(left, top + h + 1, left + w, top + h + 1, EQ_LEVEL_LINE_COLOUR);
  for (int i = 0; i < 22; ++i) {
    const float x = FrequencyX(plot, DRAW_COL[i]);
    const bool mark = i == 0 || i == 9 || i == 18;  // 20 Hz, 500 Hz and 10 kHz
    line.DrawLine(x, top + 1, x, top + h, mark ? EQ_FREQ_LINE_MARK_COLOUR : EQ_FREQ_LINE_COLOUR);
  }
  // Same height as LevelY(0). It is drawn last so that it covers the vertical lines and any level
  // line at 0 dB.
  const float zero = top + h * EQ_PLOT_TOP_DB / EQ_PLOT_DB;
  line.DrawLine(left, zero, left + w, zero, EQ_ZERO_LINE_COLOUR);

  LAuxSmText text(&buffer);
  for (int i = 0; i * kGridStepDb <= EQ_PLOT_DB; ++i) {
    // %3d pads the number to three characters, so labels such as " 12dB" and "-12dB" have equal
    // length; from the fifth label on the text starts two pixels further right.
    const int x = static_cast<int>(left) - (i <= 3 ? 33 : 31);
    const int y = static_cast<int>(top - 3 + i * (h / EQ_PLOT_DB * kGridStepDb));
    text.Printf(x, y, kScaleTextColour, "%3ddB", static_cast<int>(EQ_PLOT_TOP_DB) - kGridStepDb * i);
  }
  text.Printf(static_cast<int>(left + 75), static_cast<int>(top + h + 8), kScaleTextColour, "%s", kLegend);
}

void EqPanelPainter::DrawBandCurve(const LRect& client, LRenderBuffer& buffer, EqBandSlot& slot, std::uint32_t now) {
  if (slot.fadeState == EQ_FADE_HIDDEN) return;
  // A request becomes a running fade at the first frame that sees it, so the fade is timed from
  // that frame and not from the moment of the request.
  if (slot.fadeState == EQ_FADE_IN_REQUESTED || slot.fadeState == EQ_FADE_OUT_REQUESTED) {
    slot.fadeState = slot.fadeState == EQ_FADE_IN_REQUESTED ? EQ_FADE_SHOWN : EQ_FADE_OUT;
    slot.fadeTick = now;
  }
  // Unsigned subtraction stays right when the tick count wraps: 0x00000010 - 0xFFFFFFF0 is 32 ms.
  const std::uint32_t elapsed = now - slot.fadeTick;
  float a = 0.0f;
  // SHOWN covers both the fade-in and the steady state after it: 200 ms gives 0.5, and from 400 ms
  // on the value is held at 1.
  if (slot.fadeState == EQ_FADE_SHOWN) {
    a = static_cast<float>(elapsed) / kFadeInMs;
    if (a > 1.0f) a = 1.0f;
  } else if (slot.fadeState == EQ_FADE_OUT) {
    a = 1.0f - static_cast<float>(elapsed) / kFadeOutMs;
    // The frame that ends the fade-out still runs to the bottom, so slot.alpha is left at 0 before
    // later frames return early.
    if (a < 0.0f) {
      a = 0.0f;
      slot.fadeState = EQ_FADE_HIDDEN;
    }
  }

  const EqPlot plot(client);
  const float zero = plot.LevelY(0.0f);
  // The polygon starts and ends on the 0 dB line with the curve in between, so the fill covers the
  // area between curve and line, above or below it.
  m_fillPoly[0] = LVec2f(plot.left, zero);
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) m_fillPoly[j + 1] = LVec2f(plot.IndexX(j), plot.CurveY(slot.curve[j]));
  m_fillPoly[EQ_CURVE_POINTS + 1] = LVec2f(plot.left + plot.width, zero);

  m_ras.Attach(&buffer);
  m_ras.SetMode(kFillMode);
  m_ras.AddPolygon(m_fillPoly, EQ_CURVE_POINTS + 2, nullptr);
  // Truncation gives 10 at full fade and 5 at half.
  std::uint32_t fillAlpha = static_cast<std::uint32_t>(a * 10.2f);
  if (fillAlpha > EQ_FILL_ALPHA_MAX) fillAlpha = EQ_FILL_ALPHA_MAX;
  m_ras.Render(WithAlpha(EQ_FILL_COLOUR, fillAlpha));

  m_stroker.SetWidth(EQ_STROKE_WIDTH);
  // Skipping the first point and stopping before the last leaves out the two 0 dB corners, so only
  // the curve itself is outlined.
  m_stroker.Stroke(m_fillPoly + 1, EQ_CURVE_POINTS);
  m_ras.SetMode(kFillMode);
  m_ras.AddShape(m_stroker, nullptr);
  // The alpha goes with the square of the fade, so the outline lags behind the fill: at half fade
  // it is 63 of 255.
  m_ras.Render(WithAlpha(EQ_OUTLINE_COLOUR, static_cast<std::uint32_t>(a * 255.0f * a)));
  slot.alpha = a;
}

void EqPanelPainter::DrawSumCurve(const LRect& client, LRenderBuffer& buffer, const EqPanelModel& model) {
  // Without a sum to show, nothing is drawn and m_sumPoly keeps its old points.
  if (!BuildSumCurve(model.m_bands, model.m_bandCount, m_sumCurve)) return;
  const EqPlot plot(client);
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) m_sumPoly[j] = LVec2f(plot.IndexX(j), plot.CurveY(m_sumCurve[j]));
  m_stroker.SetWidth(EQ_STROKE_WIDTH);
  m_stroker.Stroke(m_sumPoly, EQ_CURVE_POINTS);
  m_ras.Attach(&buffer);
  m_ras.SetMode(kShapeMode);
  m_ras.AddShape(m_stroker, nullptr);
  m_ras.Render(model.m_sumColor);
}

void EqPanelPainter::DrawHandle(const LRect& client, LRenderBuffer& buffer, EqPanelModel& model, EqBandSlot& slot,
                                std::uint32_t now) {
  const int k = slot.index;
  const bool selected = model.m_selected == k;
  const LArgb colour = model.m_selected == -1 ? kHandleIdle : selected ? kHandleSelected : EQ_HANDLE_OTHER;

  // The selected handle pulses with a 400 ms period; a deselected one winds
  // down to the next trough.
  float p = static_cast<float>(std::sin(kPi * ((now - slot.pulseTick) % kPulseMs) / kPulseMs));
  // From pulseState 1 a rise leads to 2 and the following fall to 0, while a fall leads straight
  // to 0; the next rise then means the trough has passed and switches the pulse off. Direction
  // comes from comparing p with the previous frame's value, so the wind-down advances only as
  // frames are drawn, and equal values change nothing.
  if (!selected && slot.pulseOn != 0) {
    const bool rising = p > slot.pulseLast;
    const bool falling = slot.pulseLast > p;
    if (rising && slot.pulseState == 1) {
      slot.pulseState = 2;
    } else if (falling && (slot.pulseState == 1 || slot.pulseState == 2)) {
      slot.pulseState = 0;
    } else if (rising && slot.pulseState == 0) {
      slot.pulseOn = 0;
      p = 0.0f;
    }
  } else if (!selected) {
    p = 0.0f;
  }
  // Stored for the selected handle too, so that the first frame after deselection has a value to
  // compare with.
  slot.pulseLast = p;

  const EqPlot plot(client);
  const float x = FrequencyX(plot, slot.freq);
  // With +12 dB at the top of a 36 dB plot, a pass filter with gain 0 uses 34 dB here and so sits
  // at the -22 dB level.
  const float baseDb = EqIsGainPassType(slot.type) ? EQ_PLOT_TOP_DB + kPassHandleDropDb : EQ_PLOT_TOP_DB;
  const float y = plot.top - plot.height * slot.gain / EQ_PLOT_DB + plot.height * baseDb / EQ_PLOT_DB;
  // The stored position is relative to the plot, not the client. At 10 Hz or below, 0 included,
  // the previous x is kept.
  if (x > plot.left) slot.pos.x = x - plot.left;
  slot.pos.y = y - plot.top;
  if (!std::isfinite(x) || !std::isfinite(y)) return;  // a frequency of 0 has no place on the axis

  m_ras.Attach(&buffer);
  m_ras.SetMode(kShapeMode);
  // Both ellipses are added before the single Render, so the shadow is filled in one pass.
  m_ellipse.Init(x, y, 12.6f, 12.6f, 1.0f + 0.3f * p, 0);
  m_ras.AddShape(m_ellipse, nullptr);
  m_ellipse.Init(x, y, 8.0f, 8.0f, 1.0f + 0.3f * p, 0);
  m_ras.AddShape(m_ellipse, nullptr);
  m_ras.Render(kShadowColour);

  // The selected handle gets no tinted disc, which leaves its centre to the shadow and the label.
  if (!selected) {
    m_ellipse.Init(x, y, 7.5f, 7.5f, 1.0f + 0.2f * p, 0);
    m_ras.AddShape(m_ellipse, nullptr);
    m_ras.Render(WithAlpha(colour, 0x33));
  }

  const float arcScale = 1.0f + 0.2f * p;
  // Two strong quarter sectors face each other, and two faint ones of 80 degrees follow between
  // them. Together they span 340 degrees, leaving 20 degrees of the ring open.
  for (float rotation : {0.0f, 180.0f}) {
    m_ring.Init(x, y, 8.5f, 8.5f, 10.5f, 10.5f, 90.0f, rotation, arcScale, 0);
    m_ras.AddShape(m_ring, nullptr);
  }
  m_ras.Render(WithAlpha(colour, 0xCC));
  for (float rotation : {-90.0f, 90.0f}) {
    m_ring.Init(x, y, 8.5f, 8.5f, 10.5f, 10.5f, 170.0f - 90.0f, rotation, arcScale, 0);
    m_ras.AddShape(m_ring, nullptr);
  }
  m_ras.Render(WithAlpha(colour, 0x33));

  const LArgb label = WithAlpha(model.m_selected == -1 ? kHandleIdle : selected ? kHandleSelected : kLabelOther, 0xFF);
  LAuxPix pix(&buffer);
  const int y0 = LRound(y - 4.0f);
  const int type = slot.type;
  if (type == EQ_TYPE_HIGH_PASS || type == EQ_TYPE_HIGH_PASS_2 || type == EQ_TYPE_HIGH_PASS_3) {
    pix.DrawMask(LRound(x - 4.0f), y0, EQ_GLYPH_CELL_WIDTH, EQ_GLYPH_CELL_HEIGHT, EqLetterStrip(), 0, 9,
                 EQ_LETTER_STRIP_WIDTH, EQ_LETTER_STRIP_HEIGHT, label);
  } else if (type == EQ_TYPE_LOW_PASS || type == EQ_TYPE_LOW_PASS_2 || type == EQ_TYPE_LOW_PASS_3) {
    pix.DrawMask(LRound(x - 4.0f), y0, EQ_GLYPH_CELL_WIDTH, EQ_GLYPH_CELL_HEIGHT, EqLetterStrip(), 0, 0,
                 EQ_LETTER_STRIP_WIDTH, EQ_LETTER_STRIP_HEIGHT, label);
  } else {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%d", k + 1);
    // Cells are 8 pixels wide but advance by 6, so two digits span 14 pixels and start 7 to the
    // left of the centre; a single one starts 4 to the left.
    int x0 = LRound(x - (n == 1 ? 4.0f : 7.0f));
    for (int i = 0; i < n; ++i, x0 += 6) {
      // Relies on slot.index not being negative, since a minus sign would give an offset outside
      // the strip.
      const int d = digits[i] - '0';
      pix.DrawMask(x0, y0, EQ_GLYPH_CELL_WIDTH, EQ_GLYPH_CELL_HEIGHT, EqDigitStrip(), 9 * d + 1, 1,
                   EQ_DIGIT_STRIP_WIDTH, EQ_DIGIT_STRIP_HEIGHT, label);
    }
  }

  if (!selected) return;
  char lines[3][32];
  int count = 1;
  // A low-pass at the top end of the range or a high-pass at the bottom is shown as "Bypass"
  // instead of its frequency.
  const bool lowPassOff = (type == EQ_TYPE_LOW_PASS || type == EQ_TYPE_LOW_PASS_2 || type == EQ_TYPE_LOW_PASS_3) &&
                          slot.freq >= 19700.0f;
  const bool highPassOff =
      (type == EQ_TYPE_HIGH_PASS || type == EQ_TYPE_HIGH_PASS_2 || type == EQ_TYPE_HIGH_PASS_3) && slot.freq <= EDIT_FREQ_MIN;
  if (lowPassOff || highPassOff) {
    std::snprintf(lines[0], sizeof lines[0], "Bypass");
  } else {
    // The fraction is cut off, so 999.9 reads 999Hz. The frequency must fit 16 bits.
    std::snprintf(lines[0], sizeof lines[0], "%dHz", static_cast<int>(static_cast<std::uint16_t>(slot.freq)));
  }
  // Other types show the first line only; count keeps the unset lines from being read.
  if (type == EQ_TYPE_PEAKING || type == EQ_TYPE_LOW_SHELF || type == EQ_TYPE_HIGH_SHELF) {
    std::snprintf(lines[1], sizeof lines[1], "%.1fdB", static_cast<double>(slot.gain));
    std::snprintf(lines[2], sizeof lines[2], "Q:%.1f", static_cast<double>(slot.q));
    count = 3;
  }
  const LArgb textColour = WithAlpha(kValueTextColour, static_cast<std::uint32_t>(slot.alpha * 255.0f));
  // Adding only the margins gives client coordinates as long as the client rectangle starts at (0,
  // 0).
  const float centreX = slot.pos.x + EQ_PLOT_LEFT;
  const float baseY = slot.pos.y + EQ_PLOT_TOP;
  LAuxSmText text(&buffer);
  for (int i = 0; i < count; ++i) {
    // Centres the line at 6 pixels a character: "1000Hz" begins about 18 pixels left of the
    // handle.
    const int half = static_cast<int>(std::strlen(lines[i])) * 6 / 2;
    // At zero or negative gain the lines stack upwards from the handle, at -24, -33 and -42
    // pixels, so the frequency is lowest; at positive gain they run downwards at +18, +27 and +36.
    const float lineY = slot.gain <= 0.0f ? baseY - 24.0f - 9.0f * i : baseY + 18.0f + 9.0f * i;
    text.Printf(static_cast<int>(centreX - half + 1), static_cast<int>(lineY), textColour, "%s", lines[i]);
  }
}
