// The comparison of graphics_ras_exact_test for as long as it is let run: a
// scene drawn in every mode through both interfaces must agree with the exact
// point-sampling reference in every pixel, but for samples within
// rasref::Tolerance of an edge. The first byte chooses how the rest makes
// the scene: as the random bits of one of the test's kinds of polygon, or as
// polygons given vertex by vertex (any float bit pattern; scenes the reference
// cannot hold exactly are passed over). A difference ends the run, with the
// scene printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/init.h"
#include "tests/fuzz/graphics_ras_fuzz_input.h"
#include "tests/native/graphics_ras_exact_scenes.h"

namespace {

// The input's bytes as random bits, four at a time; zeros once it runs out.
class ByteSource {
 public:
  explicit ByteSource(rasfuzz::Input& in) : m_in(in) {}
  std::uint32_t Bits() { return m_in.Word(); }

 private:
  rasfuzz::Input& m_in;
};

constexpr int kGivenVertices = static_cast<int>(rasexact::Kind::kCount);

// Polygons given vertex by vertex: a byte for the clip (its low bit: the
// whole picture, else four bytes more), a byte whose low bit asks for a
// transform (six coordinates, the first four scaled by 1/16), then up to two
// polygons.
rasexact::Scene GivenScene(rasfuzz::Input& in) {
  rasexact::Scene scene;
  scene.kind = "given";
  if ((in.Byte() & 1) == 0) {
    const int x1 = in.Byte() % (rasexact::kWidth - 1);
    const int y1 = in.Byte() % (rasexact::kHeight - 1);
    scene.clip = {x1, y1, x1 + 1 + in.Byte() % (rasexact::kWidth - x1), y1 + 1 + in.Byte() % (rasexact::kHeight - y1)};
  }
  if ((in.Byte() & 1) != 0) {
    scene.transformed = true;
    scene.transform = rasfuzz::ReadTransform(in);
  }
  for (int i = 0; i < 2 && !in.Empty(); ++i) {
    const auto polygon = rasfuzz::ReadPolygon(in);
    if (polygon.size() >= 3) scene.polygons.push_back(polygon);
  }
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LInit();
  rasfuzz::Input in(data, size);
  const int how = in.Byte() % (kGivenVertices + 1);
  rasexact::Scene scene;
  if (how == kGivenVertices) {
    scene = GivenScene(in);
  } else {
    ByteSource source(in);
    scene = rasexact::MakeScene(source, static_cast<rasexact::Kind>(how));
  }
  if (scene.polygons.empty() || !rasexact::Checkable(scene)) return 0;
  const std::string diff = rasexact::CheckScene(scene);
  if (!diff.empty()) {
    std::fprintf(stderr, "%s\n%s\n", diff.c_str(), rasexact::Describe(scene).c_str());
    std::abort();
  }
  return 0;
}
