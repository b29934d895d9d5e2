#pragma once
// The single-instance hand-over block: a second start hands its file to the running copy in
// WM_COPYDATA (dwData 1, cbData 2052).

#include "platform/mfc/AfxWin.h"

#include <cstdint>

namespace lumdex::app {

// The frame's window class, by which a second start finds the running copy.
inline constexpr char16_t kFrameClassName[] = u"LumdexViewerClass";

// Little-endian int32 kind (1: open the path), then a zero-terminated UTF-8 path.
struct HandOverBlock {
  std::int32_t kind = 1;
  char path[2048] = {};
};
static_assert(sizeof(HandOverBlock) == 2052);

// Fills a kind-1 block with the path made absolute; false when its UTF-8 form is over 2047 bytes.
bool makeHandOverBlock(const CString& path, HandOverBlock& block);

// The path of a well-formed block (dwData 1, exactly 2052 bytes, kind 1), cut at its first zero or
// at 2048 bytes; false for anything else.
bool readHandOverBlock(const COPYDATASTRUCT* data, CString& path);

} // namespace lumdex::app
