#pragma once
// The process-wide handle table: files, file mappings, device contexts, GDI objects, windows,
// printers and HTTP handles. A handle is a 32-bit id carried in the handle's own pointer type,
// given in turn and, once every id was given, given again after its handle closed (as Windows
// does: a long session draws with millions of pens); each entry has a kind tag, so a handle of one
// kind is never taken for another.

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace lumdex {

enum class HandleKind : std::uint8_t {
  File,
  Mapping,
  DeviceContext,
  Font,
  Pen,
  Brush,
  Bitmap,
  Palette,
  Metafile,
  Window,
  Region,
  Memory,
  Thread,
  Event,
  Menu,
  Accelerator,
  Cursor,
  Icon,
  Printer,
  HttpSession,
  HttpConnection,
  HttpRequest,
  ImageList,
  D3DSurface,
};

// What a handle stands for. Entries are shared: a caller that found one keeps it alive while
// another thread closes the handle.
class HandleObject {
public:
  virtual ~HandleObject() = default;
};

// Adds an object; its id, or 0 while every id is open.
std::uint32_t addHandle(HandleKind kind, std::shared_ptr<HandleObject> object);
// The object of `id` when it is of `kind`; null otherwise.
std::shared_ptr<HandleObject> findHandle(std::uint32_t id, HandleKind kind);
// True with the kind of `id` when it names an object.
bool handleKind(std::uint32_t id, HandleKind& kind);
// Takes the object of `id` out of the table when it is of one of `kinds`; null otherwise.
std::shared_ptr<HandleObject> removeHandle(std::uint32_t id,
                                           std::initializer_list<HandleKind> kinds);
// Grows whenever a handle of `kind` is taken out of the table: what a caller found for an id of
// that kind still stands for it while this stays the same.
std::uint64_t handleRemovals(HandleKind kind);

// The id a handle carries; 0 for a value that is no id (null, INVALID_HANDLE_VALUE).
template <class Handle>
std::uint32_t handleId(Handle handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
}

template <class Handle>
Handle handleOf(std::uint32_t id) {
  return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(id));
}

template <class Object, class Handle>
std::shared_ptr<Object> findHandleAs(Handle handle, HandleKind kind) {
  return std::static_pointer_cast<Object>(findHandle(handleId(handle), kind));
}

} // namespace lumdex
