// What matters to a user, over long random sessions: whatever mix of keys, drags in the sliders
// and the EQ panel, combos, buttons, typed values, scene files, recalls and resets, and however
// the ticks fall between them, the screen shows what the console holds at every look, and once
// the last tick has gone out the amplifier holds exactly that image too.
#include "tests/win/console_edit_fixture.h"

#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_dialog/control_ids.h"
#include "app/dialogs/dlg_copy.h"
#include "app/rules/view_text.h"
#include "device/scene_file.h"
#include "framework/file_dialog.h"
#include "tests/win/console_screen.h"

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

// The console as the property test drives it: shown, answering Yes to the factory reset's
// question, and opening the scene files the test writes.
class ConsoleProperty : public EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    if (HasFatalFailure()) return;
    SetMessageBoxHook([](const std::wstring&, const std::wstring&, UINT type) {
      return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    scene_ = std::wstring(temp) + L"quarn_property_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    SetFileDialogHook([this](const CFileDialog&) -> std::optional<std::wstring> { return scene_; });
    Console().ShowWindow(SW_SHOW);
    PumpThroughLoop();
  }
  void TearDown() override {
    SetFileDialogHook({});
    DeleteFileW(scene_.c_str());
    EditFixture::TearDown();
  }

  void Command(UINT id) {
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    PumpThroughLoop();
  }

  // The amplifier's image with the console's mixer words, which no edit here sends.
  ParamImage AmplifierWithConsolesMix() {
    ParamImage amplifier = AmplifierImage(0);
    for (int c = 0; c < CHANNEL_COUNT; ++c) amplifier.ch[c].mix = g_params.ch[c].mix;
    return amplifier;
  }

  // After a recall or a factory reset: the frames go out and the image the amplifier sends
  // back unasked is taken in.
  void TakeTheAmplifiersImage() {
    for (int i = 0; i < 5 && !Console().WaitingFrames().Empty(); ++i) Transmit();
    ASSERT_TRUE(PumpUntil([&] { return backend_.RepliesTaken(0) && SameImage(AmplifierWithConsolesMix(), g_params); }));
  }

  // The amplifier's model: one with three crossover slopes, or one with the family alone.
  void UseSlopeCoding(bool threeSlopes) {
    backend_.WithAmplifier(0, [threeSlopes](EmulatedAmplifier& a) {
      a.SetModelCode(threeSlopes ? "TQ2562" : "TQ2561");
      a.SendVersionReply();
      return 0;
    });
    ASSERT_TRUE(PumpUntil([&] { return (g_threeSlope != 0) == threeSlopes; }));
    Console().ShowChannel(g_curChannel);
    PumpThroughLoop();
  }

  // A press on a slot's handle in the EQ panel, or beside every handle, then a drag.
  void DragInPanel(int slot, bool right, int dx, int dy) {
    CEqPanel& panel = Console().m_eqPanel;
    panel.Redraw();  // places the handles
    int x = 900, y = 10;  // no handle there: an empty click
    if (slot >= 0) {
      x = static_cast<int>(panel.m_bands[slot].pos.x) + kHandleToClientX;
      y = static_cast<int>(panel.m_bands[slot].pos.y) + kHandleToClientY;
    }
    panel.SendMessage(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
    panel.SendMessage(WM_MOUSEMOVE, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x + dx / 2, y + dy / 2));
    panel.SendMessage(WM_MOUSEMOVE, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
    panel.SendMessage(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
    PumpThroughLoop();
  }

  // A scene file of the factory image with a few values of its own, opened from the menu.
  void OpenSceneFile(std::mt19937& rng) {
    ParamImage image{};
    LoadFactoryImage(image, 0);
    for (int n = 0; n < 6; ++n) {
      ChannelRecord& ch = image.ch[rng() % CHANNEL_COUNT];
      FilterRecord& band = ch.filter[rng() % EQ_BAND_COUNT];
      band.gain = static_cast<std::int16_t>(static_cast<int>(rng() % 361) - 240);
      band.freq = static_cast<std::uint16_t>(20 + rng() % 19980);
      ch.level = static_cast<std::int16_t>(-static_cast<int>(rng() % 601));
      ch.delay = static_cast<std::uint16_t>(rng() % 222);
    }
    image.masterLevel = static_cast<std::int16_t>(-static_cast<int>(rng() % 601));
    const SceneFileBytes bytes = EncodeSceneFile(image);
    HANDLE file = CreateFileW(scene_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
    Command(ID_MENU_FILE_OPEN);
  }

  // Where the panel draws a handle, from the handle's plot position.
  static constexpr int kHandleToClientX = 36;
  static constexpr int kHandleToClientY = 16;
  std::wstring scene_;
};

// One random session: its seed and the amplifier's crossover coding.
struct Session {
  std::uint32_t seed;
  bool threeSlopes;
};
void PrintTo(const Session& s, std::ostream* os) {
  *os << "seed " << s.seed << (s.threeSlopes ? ", three slopes" : ", one slope");
}
std::string NameOf(const ::testing::TestParamInfo<Session>& info) {
  return "Seed" + std::to_string(info.param.seed) + (info.param.threeSlopes ? "ThreeSlopes" : "OneSlope");
}

class ConsolePropertySession : public ConsoleProperty, public ::testing::WithParamInterface<Session> {};

TEST_P(ConsolePropertySession, TheScreenShowsWhatTheConsoleHoldsAndAfterTheLastTickSoDoesTheAmplifier) {
  // Every so many steps the screen is read back and held against the console.
  constexpr int kStepsBetweenLooks = 8;
  const Session session = GetParam();
  UseSlopeCoding(session.threeSlopes);
  if (HasFatalFailure()) return;
  std::mt19937 rng(session.seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  const UINT stepKeys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT};
  std::ostringstream log;

  for (int step = 0; step < 250; ++step) {
    const int what = pick(16);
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
      case 11:  // a band, a crossover or nothing taken in the EQ panel and dragged
        DragInPanel(pick(13) - 1, pick(3) == 0, pick(81) - 40, pick(61) - 30);
        break;
      case 12: {  // the same band of two channels within one tick
        const int band = pick(EQ_BAND_COUNT);
        Drag(Console().m_eqSlider[band], pick(EQ_SLIDER_MAX + 1));
        Press(VK_SPACE);
        Drag(Console().m_eqSlider[band], pick(EQ_SLIDER_MAX + 1));
        break;
      }
      case 13:  // a scene file, uploaded
        if (pick(4) == 0) OpenSceneFile(rng);
        break;
      case 14: {  // a scene saved or recalled, or a genre preset recalled
        const int kind = pick(8);
        if (kind == 0) {
          Command(ID_MENU_SAVE_M1 + pick(6));
        } else if (kind == 1) {
          Command(ID_MENU_RECALL_M1 + pick(6));
          TakeTheAmplifiersImage();
        } else if (kind == 2) {
          Command(ID_MENU_PRESET_1 + pick(8));
          TakeTheAmplifiersImage();
        }
        break;
      }
      case 15:
        if (pick(6) == 0) {
          Command(ID_MENU_FACTORY_RESET);
          TakeTheAmplifiersImage();
        } else {
          ChooseDelayUnit(pick(2));
        }
        break;
      default:
        break;
    }
    if (HasFatalFailure()) return;
    if (pick(3) == 0) Transmit();
    if (step % kStepsBetweenLooks == kStepsBetweenLooks - 1) {
      PumpThroughLoop();
      const std::vector<std::string> differences = screen::Differences(Console());
      ASSERT_TRUE(differences.empty()) << "after step " << step << screen::Report(differences) << "\nsteps: " << log.str();
    }
  }
  for (int i = 0; i < 5 && !Console().WaitingFrames().Empty(); ++i) Transmit();
  ASSERT_TRUE(Console().WaitingFrames().Empty());
  // The mixer words are left out: no edit here sends them, and after an EQ reset the
  // console's sanitizer rewrites the zeroed words into its own mixer form on its side only.
  const ParamImage amplifier = AmplifierWithConsolesMix();
  EXPECT_TRUE(SameImage(g_params, amplifier)) << Differences(g_params, amplifier) << "\nsteps: " << log.str();
}

INSTANTIATE_TEST_SUITE_P(Sessions, ConsolePropertySession,
                         ::testing::Values(Session{20261217u, true}, Session{7u, false}, Session{4242u, true}), NameOf);
