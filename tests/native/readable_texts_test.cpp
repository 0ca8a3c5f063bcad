// A failure's wide texts, as Google Test printed them, written again as text where they show.
#include "tests/readable_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/param_name.h"

namespace {

struct Rewrite {
  const char* name;
  std::string printed;   // as Google Test wrote it
  std::string readable;  // what the tests' main prints
};
void PrintTo(const Rewrite& r, std::ostream* os) { *os << r.name; }

const Rewrite kRewrites[] = {
    {"the status line", R"(    Which is: L"  \x8FDE\x63A5 \x5931\x8D25   ")", "    Which is: L\"  连接 失败   \""},
    // Google Test breaks the literal where a hex digit follows an escape.
    {"a hex digit after an escape", R"(L"M1 \x8FDE\x63A5\x6210\x529F" L"A")", "L\"M1 连接成功A\""},
    {"controls and quotes stay escaped", R"(L"\x952E\x76D8:\r\n\"a\\b\" 'c'\t\0")",
     "L\"键盘:\\r\\n\\\"a\\\\b\\\" 'c'\\t\\0\""},
    {"full-width punctuation shows", R"(L"\x5199\x5165\x6210\x529F\xFF01")", "L\"写入成功！\""},
    // Characters that would not show, or would look like another, keep their escapes, and a
    // digit after one is broken off again.
    {"spaces that are no ASCII space", R"(L"a\x3000" L"b\xA0\x2002" L"1")", R"(L"a\x3000" L"b\xA0\x2002" L"1")"},
    {"no-width characters and controls", R"(L"\x200B\xFEFF\x85\x1B\x7F")", R"(L"\x200B\xFEFF\x85\x1B\x7F")"},
    {"private use", R"(L"\xE000\xF8FF")", R"(L"\xE000\xF8FF")"},
    // A 16-bit wchar_t's pair is one character; a lone surrogate is no character.
    {"a surrogate pair", R"(L"\xD83C\xDFB5")", "L\"🎵\""},
    {"a lone surrogate", R"(L"\xD83C" L"a\xDC00")", R"(L"\xD83C" L"a\xDC00")"},
    {"a 32-bit wchar_t's character", R"(L"\x1F3B5")", "L\"🎵\""},
    {"Latin-1", R"(L"\xE9t\xE9")", "L\"été\""},
    // Several literals in one message, each on its own; narrow strings are Google Test's own.
    {"a list of texts", R"({ L"\x53D1\x9001", L"\x6570" })", "{ L\"发送\", L\"数\" }"},
    {"narrow strings are left", R"("\xE8\xBF\x9E" As Text: "连")", R"("\xE8\xBF\x9E" As Text: "连")"},
    {"an L that ends a name", R"(kL"\x8FDE")", R"(kL"\x8FDE")"},
    {"an unfinished literal", R"(L"\x8FDE\x63A5)", R"(L"\x8FDE\x63A5)"},
    {"a stray escape", R"(L"\q\x8FDE")", R"(L"\q\x8FDE")"},
    {"an escape without digits", R"(L"\x")", R"(L"\x")"},
    {"no literal at all", "Expected: true\n  Actual: false", "Expected: true\n  Actual: false"},
};

class ReadableWideTextsTest : public ::testing::TestWithParam<Rewrite> {};

TEST_P(ReadableWideTextsTest, WritesWhatShowsAsText) {
  EXPECT_EQ(ReadableWideTexts(GetParam().printed), GetParam().readable);
}

INSTANTIATE_TEST_SUITE_P(Messages, ReadableWideTextsTest, ::testing::ValuesIn(kRewrites),
                         [](const auto& testInfo) { return ParamName(testInfo.param.name); });

// What Google Test itself prints comes back as the text, whatever the wchar_t's width.
TEST(ReadableWideTexts, GoogleTestsOwnPrintingComesBackAsTheText) {
  const struct {
    const wchar_t* text;
    const char* readable;
  } cases[] = {
      {L"  连接 失败   ", "L\"  连接 失败   \""},
      {L" M1 连接成功 ", "L\" M1 连接成功 \""},
      {L"下载失败3", "L\"下载失败3\""},
      {L"键盘操作说明:\r\n", "L\"键盘操作说明:\\r\\n\""},
      {L"是否确定恢复出厂参数？", "L\"是否确定恢复出厂参数？\""},
  };
  for (const auto& c : cases) {
    const std::string printed = ::testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(ReadableWideTexts(printed), c.readable) << printed;
  }
}

}  // namespace
