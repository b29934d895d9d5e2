#include "platform/fonts/WinDC.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/internal/FontObject.h"

namespace lumdex {

std::shared_ptr<DeviceContext> deviceContextOf(HDC hdc) {
  return findHandleAs<DeviceContext>(hdc, HandleKind::DeviceContext);
}

} // namespace lumdex

namespace {

using lumdex::DeviceContext;
using lumdex::HandleKind;
using lumdex::fonts::FontObject;

void releaseSelection(const std::shared_ptr<lumdex::HandleObject>& object) {
  if (object)
    --std::static_pointer_cast<FontObject>(object)->selections;
}

} // namespace

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !lumdex::deviceContextOf(hdc))
    return nullptr;
  const std::uint32_t id =
      lumdex::addHandle(HandleKind::DeviceContext, std::make_shared<DeviceContext>());
  return id != 0 ? lumdex::handleOf<HDC>(id) : nullptr;
}

BOOL DeleteDC(HDC hdc) {
  const auto removed = std::static_pointer_cast<DeviceContext>(
      lumdex::removeHandle(lumdex::handleId(hdc), {HandleKind::DeviceContext}));
  if (!removed)
    return FALSE;
  releaseSelection(removed->font);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  const std::shared_ptr<FontObject> font = lumdex::fonts::fontOf(object);
  if (!context || !font)
    return nullptr;
  HGDIOBJ previous = context->font ? lumdex::handleOf<HGDIOBJ>(context->fontId)
                                   : static_cast<HGDIOBJ>(lumdex::fonts::stockFont());
  if (!previous)
    return nullptr;
  ++font->selections;
  releaseSelection(context->font);
  context->font = font;
  context->fontId = lumdex::handleId(object);
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  const std::shared_ptr<FontObject> font = lumdex::fonts::fontOf(object);
  if (!font)
    return FALSE;
  if (font->stock)
    return TRUE;
  if (font->selections > 0)
    return FALSE;
  return lumdex::removeHandle(lumdex::handleId(object), {HandleKind::Font}) ? TRUE : FALSE;
}

int SetMapMode(HDC hdc, int mode) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || mode < MM_TEXT || mode > MM_ANISOTROPIC)
    return 0;
  const int previous = context->mapMode;
  context->mapMode = mode;
  return previous;
}

int GetMapMode(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? context->mapMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return GDI_ERROR;
  const UINT previous = context->textAlign;
  context->textAlign = align;
  return previous;
}

UINT GetTextAlign(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? context->textAlign : GDI_ERROR;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return static_cast<int>(0x80000000u);
  const int previous = context->characterExtra;
  context->characterExtra = extra;
  return previous;
}

int GetTextCharacterExtra(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? context->characterExtra : static_cast<int>(0x80000000u);
}
