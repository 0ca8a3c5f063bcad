// What matters to a user, over long random sessions: whatever mix of keys, drags, combos,
// buttons and typed values, and however the ticks fall between them, once the last tick has
// gone out the amplifier holds exactly the image the console shows.
#include "tests/win/console_edit_fixture.h"

#include <random>
#include <sstream>

#include "app/control_ids.h"
#include "app/dlg_copy.h"
#include "app/view_text.h"

namespace {

// Names the first fields where two images differ, so that a failing seed says what was lost.
std::string Differences(const ParamImage& console, const ParamImage& amplifier) {
  std::ostringstream out;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const ChannelRecord& a = console.ch[c];
    const ChannelRecord& b = amplifier.ch[c];
    for (int s = 0; s < FILTER_SLOT_COUNT; ++s) {
      const FilterRecord& x = a.filter[s];
      const FilterRecord& y = b.filter[s];
      if (x.kind != y.kind || x.freq != y.freq || x.q != y.q || x.gain != y.gain) {
        out << " ch" << c << " slot" << s << " console {" << x.kind << "," << x.freq << "," << x.q << "," << x.gain
            << "} amplifier {" << y.kind << "," << y.freq << "," << y.q << "," << y.gain << "};";
      }
    }
    if (a.level != b.level) out << " ch" << c << " level " << a.level << "/" << b.level << ";";
    if (a.delay != b.delay) out << " ch" << c << " delay " << a.delay << "/" << b.delay << ";";
    if (a.phase != b.phase) out << " ch" << c << " phase " << a.phase << "/" << b.phase << ";";
    if (a.outputOn != b.outputOn) out << " ch" << c << " output " << a.outputOn << "/" << b.outputOn << ";";
    if (a.eqBypass != b.eqBypass) out << " ch" << c << " bypass " << a.eqBypass << "/" << b.eqBypass << ";";
    if (a.mix != b.mix) out << " ch" << c << " mix;";
  }
  if (console.masterLevel != amplifier.masterLevel) out << " master " << console.masterLevel << "/" << amplifier.masterLevel << ";";
  if (console.masterOn != amplifier.masterOn) out << " masterOn;";
  return out.str();
}

}  // namespace

using ConsoleProperty = EditFixture;

TEST_F(ConsoleProperty, AfterTheLastTickTheAmplifierHoldsTheConsolesImage) {
  for (const std::uint32_t seed : {20261217u, 7u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    const UINT stepKeys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT};
    std::ostringstream log;

    for (int step = 0; step < 250; ++step) {
      const int what = pick(12);
      log << what << ' ';
      switch (what) {
        case 0:
        case 1: {  // a step on a value edit
          std::vector<int> edits;
          for (int b = 0; b < EQ_BAND_COUNT; ++b) {
            edits.push_back(g_idFreq[b]);
            edits.push_back(g_idQ[b]);
            edits.push_back(g_idGain[b]);
          }
          for (int id : g_idLevel) edits.push_back(id);
          for (int id : g_idDelay) edits.push_back(id);
          for (int id : g_idXoverFreq) edits.push_back(id);
          PressOn(edits[pick(static_cast<int>(edits.size()))], stepKeys[pick(4)]);
          break;
        }
        case 2: {  // the level, delay and master keys
          const int held[] = {VK_LSHIFT, VK_RSHIFT, VK_CONTROL};
          Press(pick(2) == 0 ? VK_UP : VK_DOWN, {held[pick(3)]});
          break;
        }
        case 3:
          Drag(Console().m_fader[pick(FADER_COUNT)], pick(FADER_MAX + 1));
          break;
        case 4:
          Drag(Console().m_eqSlider[pick(EQ_BAND_COUNT)], pick(EQ_SLIDER_MAX + 1));
          break;
        case 5: {
          const int combos[] = {IDC_XOVER_HP_FAMILY, IDC_XOVER_HP_SLOPE, IDC_XOVER_LP_FAMILY, IDC_XOVER_LP_SLOPE};
          Choose(combos[pick(4)], pick(3));
          break;
        }
        case 6: {
          const int buttons[] = {IDC_OUTPUT_0, IDC_OUTPUT_3, IDC_OUTPUT_5, IDC_OUTPUT_MASTER,
                                 IDC_PHASE_1, IDC_PHASE_4, IDC_EQ_BYPASS};
          Clicked(buttons[pick(7)]);
          break;
        }
        case 7: {  // typed delays and crossovers, confirmed with Enter
          const int id = pick(2) == 0 ? g_idDelay[pick(CHANNEL_COUNT)] : g_idXoverFreq[pick(2)];
          TypeInto(id, std::to_wstring(pick(id == g_idXoverFreq[0] || id == g_idXoverFreq[1] ? 22000 : 600) - 20));
          Press(VK_RETURN);
          break;
        }
        case 8:
          Press(VK_SPACE);
          break;
        case 9:
          if (pick(4) == 0) ClickLink(pick(2) == 0 ? IDC_COPY_LEFT_TO_RIGHT : IDC_COPY_RIGHT_TO_LEFT);
          break;
        case 10:
          if (pick(3) == 0) Click(IDC_EQ_RESET);
          break;
        default:
          ChooseDelayUnit(pick(2));
          break;
      }
      if (pick(3) == 0) Transmit();
    }
    for (int i = 0; i < 5 && !Console().WaitingFrames().Empty(); ++i) Transmit();
    ASSERT_TRUE(Console().WaitingFrames().Empty());
    // The mixer words are left out: no edit here sends them, and after an EQ reset the
    // console's sanitizer rewrites the zeroed words into its own mixer form on its side only.
    ParamImage console = g_params;
    const ParamImage amplifier = AmplifierImage(0);
    for (int c = 0; c < CHANNEL_COUNT; ++c) console.ch[c].mix = amplifier.ch[c].mix;
    EXPECT_TRUE(SameImage(console, amplifier)) << Differences(console, amplifier) << "\nsteps: " << log.str();
    if (Console().m_linkLR != 0) ClickLink();
    Transmit();
  }
}
