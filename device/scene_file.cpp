/*
 * Packs an image into the scene file's bytes and unpacks it again. The sum is written last because
 * it covers magic and image; decoding leaves out untouched unless every check passes.
 */
#include "device/scene_file.h"

#include <algorithm>

#include "device/wire.h"

SceneFileBytes EncodeSceneFile(const ParamImage& image) {
  SceneFileBytes file{};
  std::copy(SCENE_FILE_MAGIC.begin(), SCENE_FILE_MAGIC.end(), file.begin());
  const ParamImageBytes payload = EncodeParamImage(image);
  std::copy(payload.begin(), payload.end(), file.begin() + SCENE_FILE_IMAGE_AT);
  PutLE16(&file[SCENE_FILE_SUM_AT], Sum16(file.data(), SCENE_FILE_SUM_AT));
  return file;
}

SceneFileCheck DecodeSceneFile(const std::uint8_t* bytes, std::size_t n, ParamImage& out) {
  if (bytes == nullptr || n == 0) return SceneFileCheck::Empty;
  // A short file is compared over the bytes it has: "KT" alone is Damaged, "KX" is NotSceneFile.
  const std::size_t magicSeen = std::min(n, SCENE_FILE_MAGIC.size());
  if (!std::equal(bytes, bytes + magicSeen, SCENE_FILE_MAGIC.begin())) return SceneFileCheck::NotSceneFile;
  if (n < SCENE_FILE_SIZE) return SceneFileCheck::Damaged;
  if (GetLE16(bytes + SCENE_FILE_SUM_AT) != Sum16(bytes, SCENE_FILE_SUM_AT)) return SceneFileCheck::Damaged;
  out = DecodeParamImage(bytes + SCENE_FILE_IMAGE_AT);
  return SceneFileCheck::Ok;
}
