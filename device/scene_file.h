// The scene file: a whole tuning on disk, 711 bytes and nothing else. Five magic characters,
// the parameter image as the amplifier's dump carries it, and the 16-bit sum of everything
// before the sum, low byte first. Plain computation: no platform calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/param_image.h"
#include "device/protocol.h"

inline constexpr std::size_t SCENE_FILE_SIZE = 711;
inline constexpr std::array<std::uint8_t, 5> SCENE_FILE_MAGIC = {'K', 'T', '7', '3', '0'};
inline constexpr std::size_t SCENE_FILE_IMAGE_AT = SCENE_FILE_MAGIC.size();
inline constexpr std::size_t SCENE_FILE_SUM_AT = SCENE_FILE_IMAGE_AT + PARAM_IMAGE_SIZE;
static_assert(SCENE_FILE_SUM_AT + 2 == SCENE_FILE_SIZE, "magic, image and sum fill the file");

using SceneFileBytes = std::array<std::uint8_t, SCENE_FILE_SIZE>;

SceneFileBytes EncodeSceneFile(const ParamImage& image);

// Why a file was refused. A file that starts with anything but the magic is not a scene file,
// whatever its length; one that starts right but is cut short or fails its sum is damaged.
enum class SceneFileCheck : std::uint8_t { Ok, Empty, NotSceneFile, Damaged };

// Checks the first n bytes of a file (n may exceed SCENE_FILE_SIZE: only the first
// SCENE_FILE_SIZE count) and, only when they pass, decodes the image into out. The image is
// taken as it stands: the caller sanitizes it.
SceneFileCheck DecodeSceneFile(const std::uint8_t* bytes, std::size_t n, ParamImage& out);
