// An amplifier that a failed firmware download may have left waiting in its loader. Its loader
// counts the bytes of a download cut short and answers no version read, so the firmware update
// keeps, between its runs, the version the amplifier's own firmware gave for that download: the
// product check of the download that brings it back holds the file to it, on that device only.
#pragma once

#include <string>

struct LoaderLeftWaiting {
  std::string devicePath;   // the device the download went to, as it was opened
  std::string versionText;  // the version read before that download, which its file passed
};
