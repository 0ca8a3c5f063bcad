// Value entry: every step and typed value lands in g_params within its range, shows in its edit
// and slider, and reaches the amplifier in the band, level or delay frame.
#include "tests/win/console_edit_fixture.h"

#include "app/main_dialog/control_ids.h"
#include "app/rules/view_text.h"
#include "device/wire.h"

namespace {

// Reads the 16-bit little-endian value at a byte offset. The bounds-checked at() throws when the
// offset lies past the end, so a tick that sent nothing fails the test rather than reading stray
// memory.
std::uint16_t Word(const ConsoleFrame& f, std::size_t at) { return GetLE16(&f.bytes.at(at)); }

// One key step on a band's frequency edit; the band index counts from 0 and both frequencies are
// in Hz.
struct FreqCase {
  int band;
  std::uint16_t from;
  UINT key;
  std::uint16_t to;
};

// Shared by the Q, gain, level and master tests. The values are signed because gains and levels go
// below zero; the Q test casts them to the unsigned type in which Q is stored.
struct TenthsCase {
  std::int16_t from;  // stored tenths
  UINT key;
  std::int16_t to;
};

// Both delays are stored sample counts, whatever the unit. The unit decides the text shown and how
// far a page key moves.
struct DelayStepCase {
  std::uint8_t unit;
  std::uint16_t from;
  UINT key;
  std::uint16_t to;
};

// The text is in the given unit, while the expected result is the stored sample count.
struct TypedCase {
  std::uint8_t unit;
  const wchar_t* text;
  std::uint16_t to;
};

}  // namespace

using ConsoleEdit = EditFixture;

// The cases put the arrow step at 1 Hz up to 200, 20 up to 4000, 100 up to 8000, 120 up to 14000
// and 150 above that, while a page key moves 5 Hz. The range is chosen by the value before the
// step, so 4000 goes up to 4020 but 4001 to 4101. Results are then held to 20..20000: 24 less a
// page would be 19 and ends at 20.
TEST_F(ConsoleEdit, BandFrequencyStepsByItsRangeAndStaysWithin20HzTo20kHz) {
  const FreqCase cases[] = {
      {3, 200, VK_UP, 201},       {3, 201, VK_UP, 221},      {3, 4000, VK_UP, 4020},
      {3, 14001, VK_UP, 14151},   {3, 20000, VK_UP, 20000},  {3, 5000, VK_PRIOR, 5005},
      {3, 8000, VK_DOWN, 7900},   {3, 21, VK_DOWN, 20},      {0, 20, VK_DOWN, 20},
      {9, 20, VK_DOWN, 20},       {9, 24, VK_NEXT, 20},      {9, 201, VK_NEXT, 196},
      // The step of each range at both of its ends, taken from the value before the step.
      {4, 4001, VK_UP, 4101},     {4, 8001, VK_UP, 8121},    {4, 8001, VK_DOWN, 7881},
      {4, 14000, VK_UP, 14120},   {4, 14000, VK_DOWN, 13880}, {4, 20000, VK_DOWN, 19850},
  };
  for (const FreqCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "band " << c.band << " at " << c.from << " key " << c.key);
    Preset([&](ParamImage& p) { p.ch[0].filter[c.band].freq = c.from; });
    // A copy, not a reference: the key press changes the record in g_params, and the old gain is
    // needed for the comparison.
    const FilterRecord before = g_params.ch[0].filter[c.band];
    PressOn(g_idFreq[c.band], c.key);
    EXPECT_EQ(g_params.ch[0].filter[c.band].freq, c.to);
    EXPECT_EQ(g_params.ch[0].filter[c.band].gain, before.gain) << "a step keeps the band's gain";
    EXPECT_EQ(Text(g_idFreq[c.band]), std::to_wstring(c.to));
    // A step stopped at its limit has to produce a frame too: 20000 with Up stays 20000, and one
    // frame is still expected. In the band frame byte 4 is the slot and byte 5 the channel; the
    // words at 8, 10 and 12 hold frequency, Q and gain.
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_BAND);
    EXPECT_EQ(f.bytes.at(4), c.band);
    EXPECT_EQ(f.bytes.at(5), 0);
    EXPECT_EQ(Word(f, 8), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[0].filter[c.band].freq, c.to);
  }
}

// Arrows move Q by 0.1 and page keys by 1.0, and the result is cut to tenths, not rounded. That is
// why Down from 10 is expected to give 8 while Up gives 11; an implementation that rounds would
// give 9 and fail here.
TEST_F(ConsoleEdit, QStepsTruncateToTenthsAndStayWithin04To10) {
  const TenthsCase cases[] = {
      {10, VK_DOWN, 8}, {10, VK_UP, 11}, {10, VK_PRIOR, 20}, {100, VK_UP, 100}, {4, VK_DOWN, 4}, {25, VK_NEXT, 15},
  };
  for (const TenthsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Q x10 " << c.from << " key " << c.key);
    Preset([&](ParamImage& p) { p.ch[0].filter[5].q = static_cast<std::uint16_t>(c.from); });
    PressOn(g_idQ[5], c.key);
    EXPECT_EQ(g_params.ch[0].filter[5].q, c.to);
    EXPECT_EQ(Text(g_idQ[5]), BandQText(static_cast<std::uint16_t>(c.to)));
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_BAND);
    EXPECT_EQ(Word(f, 10), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[0].filter[5].q, c.to);
  }
}

// The cut to tenths goes toward zero, which shows on negative gains: Up from -10 gives -8, while
// Down gives -11. At 120 and -240 the value stays put.
TEST_F(ConsoleEdit, GainStepsMoveEditSliderAndAmplifierWithinMinus24To12) {
  const TenthsCase cases[] = {
      {-10, VK_DOWN, -11}, {-10, VK_UP, -8}, {120, VK_UP, 120}, {-240, VK_NEXT, -240}, {0, VK_PRIOR, 10},
  };
  for (const TenthsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "gain x10 " << c.from << " key " << c.key);
    Preset([&](ParamImage& p) { p.ch[0].filter[2].gain = c.from; });
    PressOn(g_idGain[2], c.key);
    EXPECT_EQ(g_params.ch[0].filter[2].gain, c.to);
    EXPECT_EQ(Text(g_idGain[2]), BandGainText(c.to));
    // The slider runs opposite to the gain, with its top at the highest value, so a larger gain
    // means a smaller position.
    EXPECT_EQ(Console().m_eqSlider[2].GetPos(), EQ_SLIDER_ZERO - c.to);
    const ConsoleFrame f = TransmitOne();
    // The wire word is unsigned, so a negative gain must be cast back before comparing: -11
    // travels as 0xFFF5, which would otherwise read as 65525.
    EXPECT_EQ(static_cast<std::int16_t>(Word(f, 12)), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[0].filter[2].gain, c.to);
  }
}

// The stored tenths are first cut to whole decibels and then stepped by 1, or by 10 for a page
// key. From -123 the base is -12 dB, so Up gives -110 and Page Down -220. The result is held to
// -600..0, so -5 with Page Up stops at 0.
TEST_F(ConsoleEdit, LevelStepsInWholeDecibelsWithinMinus60To0) {
  const TenthsCase cases[] = {{-123, VK_UP, -110}, {-123, VK_NEXT, -220}, {-600, VK_DOWN, -600}, {-5, VK_PRIOR, 0}};
  for (const TenthsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.from << " key " << c.key);
    Preset([&](ParamImage& p) { p.ch[2].level = c.from; });
    PressOn(g_idLevel[2], c.key);
    EXPECT_EQ(g_params.ch[2].level, c.to);
    EXPECT_EQ(Text(g_idLevel[2]), ChannelLevelText(c.to));
    EXPECT_EQ(Console().m_fader[2].GetPos(), -c.to);
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_LEVEL);
    // A level frame carries the channel in byte 5 and the signed level in the word at 6, a
    // different layout from the band frame.
    EXPECT_EQ(f.bytes.at(5), 2);
    EXPECT_EQ(static_cast<std::int16_t>(Word(f, 6)), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[2].level, c.to);
  }
}

// The master level is stored in -600..0 like a channel level, but its edit shows a number 10
// higher. Code that reads the edit back has to take that offset off again.
TEST_F(ConsoleEdit, MasterShowsTenAboveItsLevelAndStopsAt0dB) {
  const TenthsCase cases[] = {{0, VK_UP, 0}, {0, VK_DOWN, -10}, {-600, VK_DOWN, -600}};
  for (const TenthsCase& c : cases) {
    Preset([&](ParamImage& p) { p.masterLevel = c.from; });
    PressOn(IDC_LEVEL_MASTER, c.key);
    EXPECT_EQ(g_params.masterLevel, c.to);
    EXPECT_EQ(Text(IDC_LEVEL_MASTER), MasterLevelText(c.to));
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_MASTER_LEVEL);
    EXPECT_EQ(AmplifierImage(0).masterLevel, c.to);
  }
  // Relies on the last case having left the level at -600: -60.0 dB is shown as -50.0.
  EXPECT_EQ(Text(IDC_LEVEL_MASTER), L"-50.0");
}

// An arrow key moves one sample in both units. A page key moves 48 samples in milliseconds, which
// is 1 ms (96 to 144), and 14 samples in centimetres (96 to 82). The result is held to 0..221, so
// 24 less a page of 48 ends at 0 instead of wrapping.
TEST_F(ConsoleEdit, DelayStepsBySampleOrByPageInTheShownUnit) {
  const DelayStepCase cases[] = {
      {DELAY_UNIT_MS, 0, VK_DOWN, 0},    {DELAY_UNIT_MS, 221, VK_UP, 221}, {DELAY_UNIT_MS, 96, VK_PRIOR, 144},
      {DELAY_UNIT_MS, 24, VK_NEXT, 0},   {DELAY_UNIT_CM, 96, VK_NEXT, 82}, {DELAY_UNIT_CM, 10, VK_UP, 11},
  };
  for (const DelayStepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << int{c.unit} << " delay " << c.from << " key " << c.key);
    ChooseDelayUnit(c.unit);
    Preset([&](ParamImage& p) { p.ch[3].delay = c.from; });
    PressOn(g_idDelay[3], c.key);
    EXPECT_EQ(g_params.ch[3].delay, c.to);
    EXPECT_EQ(Text(g_idDelay[3]), DelayText(c.to, c.unit));
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_DELAY);
    EXPECT_EQ(f.bytes.at(5), 3);
    EXPECT_EQ(Word(f, 6), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[3].delay, c.to);
  }
}

// The limit has to be applied while the number is still wide. At 48 samples per millisecond,
// 1365.35 ms is about 65536.8 samples, which would wrap to 0 in 16 bits instead of stopping at
// 221; likewise -1 ms is -48 samples and must give 0, not 65488. Text without a number counts as
// 0, and a unit after the number is accepted.
TEST_F(ConsoleEdit, TypedDelayIsHeldToItsRangeBeforeItIsNarrowed) {
  const TypedCase cases[] = {
      {DELAY_UNIT_MS, L"1.5", 72},   {DELAY_UNIT_MS, L"10", 221},   {DELAY_UNIT_MS, L"-1", 0},
      {DELAY_UNIT_MS, L"1365.35", 221}, {DELAY_UNIT_MS, L"abc", 0}, {DELAY_UNIT_CM, L"100", 139},
      {DELAY_UNIT_CM, L"47206.7cm", 221}, {DELAY_UNIT_CM, L"-0.5", 0},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << int{c.unit} << " typed " << testing::PrintToString(std::wstring(c.text)));
    ChooseDelayUnit(c.unit);
    // Starting from 50, which no case expects, shows that a result of 0 or 221 was really stored
    // by the entry.
    Preset([](ParamImage& p) { p.ch[1].delay = 50; });
    TypeInto(g_idDelay[1], c.text);
    Press(VK_RETURN);
    EXPECT_EQ(g_params.ch[1].delay, c.to);
    EXPECT_EQ(Text(g_idDelay[1]), DelayText(c.to, c.unit));
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(Word(f, 6), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[1].delay, c.to);
  }
}

// Keys and typed text have different lower limits: Down stops at 20, while typed text may go to
// 19; both share 20600 as the top. The arrow step is 1 Hz up to 200, 2 up to 2000, 10 up to 6000,
// 20 up to 12000, 40 up to 16000 and 100 above, again chosen by the value before the step. A page
// key moves 8, as in 16001 to 15993. The typed 9999999999 does not fit in 32 bits and must still
// end at 20600.
TEST_F(ConsoleEdit, CrossoversStepNoLowerThan20HzAndTakeTypedValuesFrom19Hz) {
  struct Case {
    int slot;
    std::uint16_t from;
    const wchar_t* typed;  // null: the key steps
    UINT key;
    std::uint16_t to;
  };
  const Case cases[] = {
      {SLOT_HIGH_PASS, 20, nullptr, VK_DOWN, 20},      {SLOT_HIGH_PASS, 20, L"19Hz", VK_RETURN, 19},
      {SLOT_HIGH_PASS, 80, L"25000", VK_RETURN, 20600}, {SLOT_HIGH_PASS, 80, L"9999999999", VK_RETURN, 20600},
      {SLOT_HIGH_PASS, 80, L"-70000", VK_RETURN, 19},   {SLOT_LOW_PASS, 16001, nullptr, VK_UP, 16101},
      {SLOT_LOW_PASS, 16001, nullptr, VK_NEXT, 15993},  {SLOT_LOW_PASS, 1500, nullptr, VK_DOWN, 1498},
      // The step of each range at both of its ends, taken from the value before the step.
      {SLOT_HIGH_PASS, 200, nullptr, VK_UP, 201},      {SLOT_HIGH_PASS, 2000, nullptr, VK_UP, 2002},
      {SLOT_HIGH_PASS, 2001, nullptr, VK_DOWN, 1991},  {SLOT_LOW_PASS, 6000, nullptr, VK_UP, 6010},
      {SLOT_LOW_PASS, 6001, nullptr, VK_UP, 6021},     {SLOT_LOW_PASS, 12000, nullptr, VK_DOWN, 11980},
      {SLOT_LOW_PASS, 12001, nullptr, VK_DOWN, 11961}, {SLOT_HIGH_PASS, 16000, nullptr, VK_UP, 16040},
      {SLOT_LOW_PASS, 20600, nullptr, VK_DOWN, 20500},
  };
  for (const Case& c : cases) {
    const int edit = c.slot == SLOT_HIGH_PASS ? IDC_XOVER_HP_FREQ : IDC_XOVER_LP_FREQ;
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " from " << c.from);
    Preset([&](ParamImage& p) { p.ch[0].filter[c.slot].freq = c.from; });
    if (c.typed != nullptr) TypeInto(edit, c.typed);
    // For typed cases the edit already has the focus, so focusing it again leaves the typed text
    // in place for Return to take over.
    PressOn(edit, c.key);
    EXPECT_EQ(g_params.ch[0].filter[c.slot].freq, c.to);
    EXPECT_EQ(g_params.ch[0].filter[c.slot].kind, c.slot == SLOT_HIGH_PASS ? FILTER_HIGH_PASS : FILTER_LOW_PASS);
    EXPECT_EQ(Text(edit), c.slot == SLOT_HIGH_PASS ? HighPassText(c.to) : LowPassText(c.to));
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.bytes.at(4), c.slot);
    EXPECT_EQ(Word(f, 8), c.to);
    EXPECT_EQ(AmplifierImage(0).ch[0].filter[c.slot].freq, c.to);
  }
}

// In code mode the frequency word of the frame carries a code instead of Hz. The parameter image
// keeps the typed 19, and the limit at code 0 applies only to what is sent.
TEST_F(ConsoleEdit, InCodeModeATyped19HzCrossoverGoesOutAsTheLowestCode) {
  g_freqCodeMode = 1;
  TypeInto(IDC_XOVER_HP_FREQ, L"19");
  Press(VK_RETURN);
  const ConsoleFrame f = TransmitOne();
  // The mode is a global, so it is put back before the checks; Word can throw on a short frame,
  // and later tests would then run in code mode.
  g_freqCodeMode = 0;
  EXPECT_EQ(g_params.ch[0].filter[SLOT_HIGH_PASS].freq, 19);
  EXPECT_EQ(Word(f, 8), 0) << "never the 0xFFFF of a negative code";
}

// Covers the pair of channels 2 and 3. An edit on the selected channel must copy the whole filter
// record to the partner, and one frame must update both channels in the amplifier.
TEST_F(ConsoleEdit, LinkedBandEditsGoToThePartnerInOnePairFrame) {
  Clicked(g_idChannel[2]);
  ClickLink();
  // Drains what linking itself queued, so that TransmitOne below sees just the frame of the edit.
  Transmit();
  Preset([](ParamImage& p) { p.ch[2].filter[3].q = 10; });
  PressOn(g_idQ[3], VK_UP);
  EXPECT_EQ(g_params.ch[2].filter[3].q, 11);
  const FilterRecord& a = g_params.ch[2].filter[3];
  const FilterRecord& b = g_params.ch[3].filter[3];
  EXPECT_TRUE(a.kind == b.kind && a.freq == b.freq && a.q == b.q && a.gain == b.gain);
  const ConsoleFrame f = TransmitOne();
  EXPECT_EQ(f.command, CMD_SET_BAND_PAIR2);
  EXPECT_EQ(AmplifierImage(0).ch[3].filter[3].q, 11);
}

// A linked level can be moved by left Shift with an arrow key, even while a gain edit has the
// focus, or by dragging the fader. Both paths must move the two channels together, but they fill
// the channel byte of the pair frame differently.
TEST_F(ConsoleEdit, LinkedLevelsSendThePairFrameWithTheChannelByteOfTheirPath) {
  struct Case {
    int channel;
    int keyPair, keyChannel;      // left Shift with Up
    int faderPair, faderChannel;  // the fader dragged
  };
  // The pair number is channel / 2 + 1. For the first two pairs both paths name the even channel.
  // In the third, the key path names the partner (4 sends 5, 5 sends 4) and the fader path the
  // channel itself.
  const Case cases[] = {{0, 1, 0, 1, 0}, {1, 1, 0, 1, 0}, {2, 2, 2, 2, 2}, {3, 2, 2, 2, 2}, {4, 3, 5, 3, 4}, {5, 3, 4, 3, 5}};
  ClickLink();
  Transmit();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel);
    // Flipping the lowest bit gives the other channel of the pair: 4 becomes 5 and 5 becomes 4.
    const int partner = c.channel ^ 1;
    Clicked(g_idChannel[c.channel]);
    Preset([&](ParamImage& p) { p.ch[c.channel].level = p.ch[partner].level = -200; });

    Focus(g_idGain[0]);
    Press(VK_UP, {VK_LSHIFT});
    EXPECT_EQ(g_params.ch[c.channel].level, -190);
    EXPECT_EQ(g_params.ch[partner].level, -190);
    EXPECT_EQ(Text(g_idLevel[partner]), ChannelLevelText(-190));
    ConsoleFrame f = TransmitOne();
    // The whole frame is compared. The level -190 is 0xFF42, sent low byte first as 0x42, 0xFF;
    // the last two bytes are the sum of the eight before them, also low byte first.
    EXPECT_EQ(f.bytes, Bytes({0x55, 0xAA, 0x0A, CMD_SET_LEVEL_PAIR, c.keyPair, c.keyChannel, 0x42, 0xFF,
                              (0x55 + 0xAA + 0x0A + CMD_SET_LEVEL_PAIR + c.keyPair + c.keyChannel + 0x42 + 0xFF) & 0xFF,
                              (0x55 + 0xAA + 0x0A + CMD_SET_LEVEL_PAIR + c.keyPair + c.keyChannel + 0x42 + 0xFF) >> 8}));

    Drag(Console().m_fader[c.channel], 300);
    EXPECT_EQ(g_params.ch[c.channel].level, -300);
    EXPECT_EQ(g_params.ch[partner].level, -300);
    EXPECT_EQ(Console().m_fader[partner].GetPos(), 300);
    EXPECT_EQ(Text(g_idLevel[partner]), ChannelLevelText(-300));
    f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_LEVEL_PAIR);
    EXPECT_EQ(f.bytes.at(4), c.faderPair);
    EXPECT_EQ(f.bytes.at(5), c.faderChannel);
    EXPECT_EQ(AmplifierImage(0).ch[c.channel].level, -300);
    EXPECT_EQ(AmplifierImage(0).ch[partner].level, -300);
  }
}

// A band slider's position maps to 120 minus the gain in tenths, so 0 is +12.0 dB, 120 is 0 dB and
// 360 is -24.0 dB. Dragging it also makes its band the current one and moves the focus to that
// band's gain edit. A fader position is the negated level.
TEST_F(ConsoleEdit, SlidersAndFadersStoreTheirPositions) {
  struct Case {
    int position;
    std::int16_t gain;
  };
  for (const Case& c : {Case{0, 120}, Case{120, 0}, Case{360, -240}}) {
    Drag(Console().m_eqSlider[4], c.position);
    EXPECT_EQ(g_params.ch[0].filter[4].gain, c.gain);
    EXPECT_EQ(Text(g_idGain[4]), BandGainText(c.gain));
    EXPECT_EQ(FocusId(), g_idGain[4]);
    EXPECT_EQ(Console().m_curBand, 4);
    const ConsoleFrame f = TransmitOne();
    EXPECT_EQ(f.command, CMD_SET_BAND);
    EXPECT_EQ(AmplifierImage(0).ch[0].filter[4].gain, c.gain);
  }
  Drag(Console().m_fader[3], 600);
  EXPECT_EQ(g_params.ch[3].level, -600);
  EXPECT_EQ(TransmitOne().command, CMD_SET_LEVEL);
  // The fader after the last channel's is the master.
  Drag(Console().m_fader[CHANNEL_COUNT], 250);
  EXPECT_EQ(g_params.masterLevel, -250);
  EXPECT_EQ(Text(IDC_LEVEL_MASTER), MasterLevelText(-250));
  EXPECT_EQ(TransmitOne().command, CMD_SET_MASTER_LEVEL);
  EXPECT_EQ(AmplifierImage(0).masterLevel, -250);
}

// For a crossover slot, q holds a type code, not a Q. In these cases it works out as family * 3 +
// slope: 7 is family 2 with slope 1, and choosing family 0 keeps the slope and gives 1. From 4,
// slope 2 gives 5.
TEST_F(ConsoleEdit, CrossoverCombosChangeFamilyOrSlopeAndSendOnlyAChange) {
  Preset([](ParamImage& p) { p.ch[0].filter[SLOT_HIGH_PASS].q = 7; p.ch[0].filter[SLOT_LOW_PASS].q = 4; });
  Choose(IDC_XOVER_HP_FAMILY, 0);
  EXPECT_EQ(g_params.ch[0].filter[SLOT_HIGH_PASS].q, 1) << "the third family's 12 dB becomes the first family's";
  EXPECT_EQ(Word(TransmitOne(), 10), 1);
  // Choosing the stored family again is treated differently per side: the high-pass sends its
  // frame once more, the low-pass sends nothing.
  Choose(IDC_XOVER_HP_FAMILY, 0);
  EXPECT_EQ(TransmitOne().bytes.at(4), SLOT_HIGH_PASS) << "the stored high-pass family is sent again";
  Choose(IDC_XOVER_LP_FAMILY, 1);
  EXPECT_TRUE(Transmit().empty()) << "the stored low-pass family sends nothing";
  Choose(IDC_XOVER_LP_SLOPE, 2);
  EXPECT_EQ(g_params.ch[0].filter[SLOT_LOW_PASS].q, 5);
  // The choice is in g_params at once, but the amplifier still has the old code until the transmit
  // tick.
  EXPECT_EQ(AmplifierImage(0).ch[0].filter[SLOT_LOW_PASS].q, 4) << "not before the tick";
  EXPECT_EQ(Word(TransmitOne(), 10), 5);
  EXPECT_EQ(AmplifierImage(0).ch[0].filter[SLOT_LOW_PASS].q, 5);
}

// The unit is purely a matter of display. 96 samples read 2.000 in milliseconds and 69.20 in
// centimetres, while the stored count stays 96.
TEST_F(ConsoleEdit, DelayUnitRewritesTheDelaysAndSendsNothing) {
  ChooseDelayUnit(DELAY_UNIT_MS);
  Preset([](ParamImage& p) { p.ch[0].delay = 96; });
  EXPECT_EQ(Text(g_idDelay[0]), L"2.000");
  ChooseDelayUnit(DELAY_UNIT_CM);
  EXPECT_EQ(Text(g_idDelay[0]), L"69.20");
  EXPECT_EQ(g_params.ch[0].delay, 96);
  EXPECT_TRUE(Transmit().empty());
}

// The Q edits' input filter, as each text set into an edit leaves it: one dot, digits only,
// at most four characters with the digits shifting in from the right, the caret at the end.
TEST_F(ConsoleEdit, QEditsKeepOneDotDigitsOnlyAndFourCharacters) {
  // Later dots are dropped first, so 1.2.3 becomes 1.23. Text longer than four characters keeps
  // its last three digits with the dot before the final one: 12.345 gives 34.5, 10.05 gives 00.5,
  // and 123456 gives 45.6 though it had no dot.
  const struct {
    const wchar_t* set;
    const wchar_t* shown;
  } cases[] = {
      {L"2.5", L"2.5"},     {L"10.0", L"10.0"},   {L"1.2.3", L"1.23"},  {L"..5", L".5"},
      {L"1a.5", L"1.5"},    {L"x-1.0", L"1.0"},   {L"10.05", L"00.5"},  {L"12.345", L"34.5"},
      {L"123456", L"45.6"}, {L"1.2.3.4", L"23.4"}, {L"", L""},
  };
  for (int band : {0, 7}) {
    HWND edit = Item(g_idQ[band]);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "band " << band << " set " << testing::PrintToString(std::wstring(c.set)));
      ::SetWindowTextW(edit, c.set);
      PumpThroughLoop();
      EXPECT_EQ(Text(g_idQ[band]), c.shown);
      DWORD start = 0, end = 0;
      ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      // Equal start and end mean a bare caret with nothing selected; it must sit behind the last
      // character, at most at 4.
      const DWORD caret = static_cast<DWORD>(std::min<std::size_t>(4, std::wcslen(c.shown)));
      EXPECT_EQ(start, caret);
      EXPECT_EQ(end, caret);
    }
  }
  EXPECT_TRUE(Transmit().empty()) << "the filter changes only the text";
}
