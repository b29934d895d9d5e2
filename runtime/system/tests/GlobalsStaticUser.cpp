/*
 * Records how the engine's globals look to code that runs during static initialisation. The
 * constructor of a namespace-scope object reads class names, empty containers and standard names
 * into a plain record, and an accessor hands that record out once main is running.
 */
#include "runtime/system/tests/GlobalsStaticUser.h"

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdStandardNames.h"

namespace {

struct BlockPeek : OdString {
  // Naming the field through the derived struct passes the access check, while the resulting
  // pointer to member applies to a plain OdString.
  static OdStringBlock* OdString::*member() { return &BlockPeek::m_pData; }
};

// Dynamically initialised: it runs during the program's static initialisation, before main and
// before any run-time start, in whatever order the linker puts this file.
struct StaticUser {
  StaticUser() {
    seen.rootClassName = OdRxObject::classDescriptor()->name();

    const OdString empty;
    seen.emptyStringIsEmpty = empty.isEmpty() && empty.length() == 0;
    seen.emptyStringCount = stringBlockCount(empty);
    seen.emptyStringSharesTheEmptyBlock = empty.wideChars() == OdString::kEmpty.wideChars();

    const OdArray<int> array;
    // Read while `array` is alive, so the count includes the reference it holds on the shared
    // buffer.
    seen.emptyArrayBufferCount = OdArrayBuffer::s_emptyBuffer.m_nRefCounter.load();
    seen.emptyArrayCapacity = array.physicalLength();
    seen.emptyArrayGrowBy = array.growLength();

    const OdAnsiString ansi;
    seen.emptyAnsiStringIsEmpty = ansi.isEmpty() && ansi.chars()[0] == 0;

    seen.layerZeroCopy = kLayerZeroName;
    // Compares buffer addresses, not texts: equal pointers would mean the copy still uses the
    // constant's storage.
    seen.layerZeroCopyIsIndependent = seen.layerZeroCopy.wideChars() != kLayerZeroName.wideChars();
    seen.modelSpaceMatches = kModelSpaceName == u"*Model_Space";
  }

  GlobalsSeenAtStaticInit seen;
};

StaticUser g_staticUser;

} // namespace

const GlobalsSeenAtStaticInit& globalsSeenAtStaticInit() {
  return g_staticUser.seen;
}

OdInt32 stringBlockCount(const OdString& text) {
  return (text.*BlockPeek::member())->count;
}
