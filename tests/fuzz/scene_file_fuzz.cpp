// Any bytes as a scene file: no crash, no read outside the input, a refused file leaves the
// image as it was, and an accepted one writes back to the same first 711 bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "device/scene_file.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  const ParamImageBytes before = EncodeParamImage(image);
  const SceneFileCheck check = DecodeSceneFile(data, size, image);
  if (check != SceneFileCheck::Ok) {
    Check(EncodeParamImage(image) == before);
    return 0;
  }
  Check(size >= SCENE_FILE_SIZE);
  const SceneFileBytes again = EncodeSceneFile(image);
  Check(std::equal(again.begin(), again.end(), data));
  return 0;
}
