// Failures that can be read. Google Test prints a wide string as escapes: a failed comparison
// of the console's Chinese texts showed L"\x8FDE\x63A5" where it meant L"连接". The tests' main
// (tests/test_main.cpp) hands every failure's message through ReadableWideTexts before it is
// printed.
#pragma once

#include <string>

// The message with each wide string literal Google Test printed in it (L"...", its pieces
// joined where Google Test split it after an escape) written again with its visible characters
// as UTF-8. A character that would not show as itself keeps its escape: controls, spaces other
// than the ASCII one, characters of no width, private use and a lone surrogate, so that two
// texts that differ still print differently. Anything else in the message is left as it is.
std::string ReadableWideTexts(const std::string& message);
