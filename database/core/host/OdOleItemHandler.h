#pragma once
// OLE items of OLE frame entities. A handler loads an item's data from a stream, saves it back
// and draws it onto a device context. A module named "OdOleItemHandler" may supply a handler of
// its own; without one every item gets the simplest handler, which keeps the item's bytes and
// header unchanged through a load and a save and draws nothing.
//
// Item format of the simplest handler, little-endian, no padding: header values 1 to 3 (4 bytes
// each), header value 4 (2 bytes), header value 5 (4 bytes), the data byte count n (4 bytes), then
// n data bytes. A new handler's header is 256, 1, 1, 0, 4.

#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdString.h"

class OdOleItemHandler : public OdGiSelfGdiDrawable {
  OD_RX_DECLARE_CLASS(OdOleItemHandler);

public:
  // Draws the item; `deviceContext` and `rectangle` are the host's opaque handles.
  virtual void draw(void* deviceContext, const void* rectangle) const = 0;
  virtual void load(OdStreamBuf& stream) = 0;
  virtual void save(OdStreamBuf& stream) const = 0;
  virtual OdUInt32 dataSize() const = 0;
  virtual void writeData(OdStreamBuf& stream) const = 0;
  virtual void readData(OdUInt32 byteCount, OdStreamBuf& stream) = 0;
  virtual OdInt32 itemType() const = 0;
  virtual OdUInt32 headerValue() const = 0;
  virtual OdString userType() const = 0;
  virtual OdString linkName() const = 0;
  virtual OdString linkPath() const = 0;
  virtual void setHeaderValue(OdUInt32 value) = 0;

  // The class's pseudo-constructor: asks the dynamic linker, silently, for a module named
  // "OdOleItemHandler"; when one loads, a handler is made through the class again (the module
  // has put its own pseudo-constructor on it), else the simplest handler is made.
  static OdRxObjectPtr pseudoConstructor();
};
using OdOleItemHandlerPtr = OdSmartPtr<OdOleItemHandler>;

class OdOleItemHandlerBase : public OdOleItemHandler {
  OD_RX_DECLARE_CLASS(OdOleItemHandlerBase);
};

// The stream through which an OLE frame entity hands an item's data to a handler.
class OdOleItemInitStream : public OdStreamBuf {
  OD_RX_DECLARE_CLASS(OdOleItemInitStream);
};

// Keeps the item's header values and data bytes as they were read.
class OdOleItemSimplestHandler : public OdOleItemHandlerBase {
public:
  void draw(void* deviceContext, const void* rectangle) const override;
  // Reads the item format. OdError 46 "Unexpected end of file" when the stream ends early or the
  // data byte count is larger than the bytes left; the handler is then unchanged.
  void load(OdStreamBuf& stream) override;
  void save(OdStreamBuf& stream) const override;
  OdUInt32 dataSize() const override;
  void writeData(OdStreamBuf& stream) const override;
  // OdError 46 when fewer than `byteCount` bytes are left in the stream.
  void readData(OdUInt32 byteCount, OdStreamBuf& stream) override;
  OdInt32 itemType() const override;
  OdUInt32 headerValue() const override;
  OdString userType() const override;
  OdString linkName() const override;
  OdString linkPath() const override;
  void setHeaderValue(OdUInt32 value) override;

private:
  OdUInt32 m_header1 = 256;
  OdUInt32 m_header2 = 1;
  OdUInt32 m_header3 = 1;
  OdUInt16 m_header4 = 0;
  OdUInt32 m_header5 = 4;
  OdArray<OdUInt8> m_data;
};

// Registers OdOleItemHandler, OdOleItemHandlerBase, OdOleItemInitStream in this order; the
// reverse. The root module calls them.
void oddbRegisterOleItemClasses();
void oddbUnregisterOleItemClasses();
