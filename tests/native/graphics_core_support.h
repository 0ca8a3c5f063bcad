// Test helpers for the graphics core: a render buffer framed by guard pixels,
// and a runner for code that is expected to end its process.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/render_buffer.h"

namespace graphics_test {

// A w x h render buffer whose rows sit inside a frame of guard pixels (one
// column each side, one row above and below), so that any write outside the
// picture shows up. Rows are bottom-up in memory when asked for, as in a DIB.
class Canvas {
 public:
  static constexpr LArgb kGuard = 0xDEADBEEFu;

  Canvas(int w, int h, LArgb fill = 0, bool bottomUp = false)
      : m_w(w),
        m_h(h),
        m_pitch(w + 2),
        m_memory(static_cast<std::size_t>((w + 2) * (h + 2)), kGuard) {
    LArgb* first = m_memory.data() + m_pitch + 1;  // lowest address of the picture
    const int stride = static_cast<int>(sizeof(LArgb)) * m_pitch;
    m_buffer.Attach(first, w, h, bottomUp ? -stride : stride);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Set(x, y, fill);
    }
  }

  LRenderBuffer& Buffer() { return m_buffer; }
  LRenderBuffer* operator->() { return &m_buffer; }
  int Width() const { return m_w; }
  int Height() const { return m_h; }
  LArgb At(int x, int y) const { return m_buffer.Row(y)[x]; }
  void Set(int x, int y, LArgb c) { m_buffer.Row(y)[x] = c; }

  // Number of guard pixels that were overwritten.
  int BrokenGuards() const {
    int broken = 0;
    for (int y = 0; y < m_h + 2; ++y) {
      for (int x = 0; x < m_pitch; ++x) {
        const bool guard = y == 0 || y == m_h + 1 || x == 0 || x == m_pitch - 1;
        if (guard && m_memory[static_cast<std::size_t>(y * m_pitch + x)] != kGuard) ++broken;
      }
    }
    return broken;
  }

  // The pixels that differ from `fill`, as "x,y" strings in row order.
  std::vector<std::string> Changed(LArgb fill) const {
    std::vector<std::string> out;
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        if (At(x, y) != fill) out.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
    return out;
  }

 private:
  int m_w;
  int m_h;
  int m_pitch;
  std::vector<LArgb> m_memory;
  LRenderBuffer m_buffer;
};

struct ChildResult {
  bool exited = false;
  int exitCode = -1;
  bool hasLog = false;
  std::string log;  // contents of "log.txt" in the child's directory
  std::string stderrText;
};

inline std::string ReadFile(const std::string& path, bool* exists = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (exists != nullptr) *exists = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `body` in a forked child whose working directory is a fresh temporary
// directory (so "log.txt" lands there) and whose stderr goes to a file. The
// child ends with exit code 0 when `body` returns. The directory is removed
// afterwards.
template <class Body>
ChildResult RunInChild(Body body) {
  std::string dir = std::string(P_tmpdir) + "/graphics_core_XXXXXX";
  ChildResult result;
  if (mkdtemp(dir.data()) == nullptr) return result;
  const std::string logPath = dir + "/log.txt";
  const std::string errPath = dir + "/stderr.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    if (std::freopen(errPath.c_str(), "w", stderr) == nullptr) _exit(98);
    body();
    _exit(0);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  }
  result.log = ReadFile(logPath, &result.hasLog);
  result.stderrText = ReadFile(errPath);
  std::remove(logPath.c_str());
  std::remove(errPath.c_str());
  rmdir(dir.c_str());
  return result;
}

}  // namespace graphics_test
