/*
 * Carries failures as exceptions whose substance lives in a counted context: OdError's
 * constructors build, take or share one, and code() and description() ask it instead of storing
 * anything in the exception. Contexts link to earlier ones, so one error can describe a chain of
 * causes, read from the newest back. The message for a result code is fetched only when
 * description() runs, so an error built from a code can be thrown before the system services
 * exist, but not described until they do. The functions at the end search the same chain for facts
 * recorded by a file reader.
 */
#include "runtime/objects/OdError.h"

#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdString.h"

OdError::OdError(OdResult code)
    : m_context(OdRxObjectImpl<OdDefaultErrorContext, OdErrorContext>::createObject(code)) {}

OdError::OdError(const OdString& message)
    : m_context(OdRxObjectImpl<OdUserErrorContext, OdErrorContext>::createObject(message)) {}

// The context must not be null, because code() and description() use it without a check.
OdError::OdError(const OdSmartPtr<OdErrorContext>& context) : m_context(context) {}

// A copy shares the context of the original and duplicates no text; contexts do not change after
// construction, so sharing cannot alter either error.
OdError::OdError(const OdError& other) = default;

OdError& OdError::operator=(const OdError& other) = default;

OdError::~OdError() = default;

OdResult OdError::code() const {
  // Only the newest context decides the code; codes of previous errors are reached through
  // context().
  return m_context->code();
}

OdString OdError::description() const {
  OdString text = m_context->description();
  // Each context gives only its own text, so the chain is joined here. Texts A, B and C, newest
  // first, become "A\n Previous error: B\n Previous error: C".
  for (const OdErrorContext* previous = m_context->getPreviousError(); previous;
       previous = previous->getPreviousError()) {
    text += u"\n Previous error: ";
    text += previous->description();
  }
  return text;
}

OdSmartPtr<OdErrorContext> OdError::context() const {
  return m_context;
}

OdError_FileException::OdError_FileException(OdResult code, const OdString& fileName)
    : OdError(
          OdRxObjectImpl<OdFileExceptionContext, OdErrorContext>::createObject(code, fileName)) {}

OdError_FileException::OdError_FileException(const OdSmartPtr<OdErrorContext>& context)
    : OdError(context) {}

OdError_FileNotFound::OdError_FileNotFound(const OdString& fileName)
    : OdError_FileException(eFileNotFound, fileName) {}

OdError_InvalidIndex::OdError_InvalidIndex() : OdError(eInvalidIndex) {}

OdError_InvalidKey::OdError_InvalidKey() : OdError(eInvalidKey) {}

OdError_InvalidVariantType::OdError_InvalidVariantType() : OdError(eInvalidResBuf) {}

namespace {

// A null descriptor gives an empty name, so reporting a failed cast does not itself fail on a
// missing class.
OdString classNameOf(const OdRxClass* descriptor) {
  return descriptor ? descriptor->name() : OdString();
}

} // namespace

// The names are taken as strings at construction, so describing the error later needs neither
// class descriptor.
OdError_NotThatKindOfClass::OdError_NotThatKindOfClass(const OdRxClass* objectClass,
                                                       const OdRxClass* wantedClass)
    : OdError(OdRxObjectImpl<OdError_NotThatKindOfClassContext, OdErrorContext>::createObject(
          classNameOf(objectClass), classNameOf(wantedClass))) {}

void odrxThrowOdError(OdResult code) {
  throw OdError(code);
}

void odrxThrowNotApplicable() {
  throw OdError(eNotApplicable);
}

void odrxThrowNotThatKindOfClass(const OdRxObject* object, const OdRxClass* wanted) {
  // A null object has no class to ask, so it is reported with an empty class name.
  throw OdError_NotThatKindOfClass(object ? object->getRxClass() : nullptr, wanted);
}

// Contexts.

OdErrorContext::OdErrorContext(OdErrorContext* previous) : m_pPreviousError(previous) {}

OdErrorContext::~OdErrorContext() = default;

OdErrorContext* OdErrorContext::getPreviousError() const {
  // The pointer is borrowed: this context keeps the reference, so the result is valid only as long
  // as this context lives.
  return m_pPreviousError.get();
}

namespace {

OdRxSystemServices& requireSystemServices() {
  OdRxSystemServices* services = odrxSystemServices();
  // Building this error stores just the code and formats nothing, so the throw does not come back
  // here. Calling description() on it while the services are still missing throws the same error
  // again.
  if (!services)
    throw OdError(eNotInitializedYet);
  return *services;
}

} // namespace

OdDefaultErrorContext::OdDefaultErrorContext(OdResult code, OdErrorContext* previous)
    : OdErrorContext(previous), m_code(code) {}

OdString OdDefaultErrorContext::description() const {
  // The cast keeps the bits of the code, so a negative one arrives as a large number: -1 becomes
  // 4294967295.
  return requireSystemServices().formatMessage(static_cast<OdUInt32>(m_code));
}

OdResult OdDefaultErrorContext::code() const {
  return m_code;
}

OdUserErrorContext::OdUserErrorContext(const OdString& text, OdErrorContext* previous)
    : OdErrorContext(previous), m_text(text) {}

OdString OdUserErrorContext::description() const {
  return m_text;
}

OdResult OdUserErrorContext::code() const {
  // The code is the same for every text, so handlers can tell user errors apart only by their
  // description.
  return eExtendedError;
}

OdFileExceptionContext::OdFileExceptionContext(OdResult code, const OdString& fileName,
                                               OdErrorContext* previous)
    : OdDefaultErrorContext(code, previous), m_fileName(fileName) {}

OdString OdFileExceptionContext::description() const {
  // The qualified call runs the base version directly; an unqualified one would dispatch back to
  // this method and recurse without end. With message M and file a.dwg the result is M: "a.dwg".
  OdString text = OdDefaultErrorContext::description();
  text += u": \"";
  text += m_fileName;
  text += u'"';
  return text;
}

const OdString& OdFileExceptionContext::fileName() const {
  return m_fileName;
}

OdFileReadErrorContext::OdFileReadErrorContext(OdResult code, const OdString& detail,
                                               const OdString& damagedPart,
                                               const OdString& fileVersion,
                                               OdErrorContext* previous)
    : OdDefaultErrorContext(code, previous), m_detail(detail), m_damagedPart(damagedPart),
      m_fileVersion(fileVersion) {}

OdString OdFileReadErrorContext::description() const {
  // The damaged part and the version stay out of the text, and callers get them from their
  // accessors. An empty detail adds no colon, so the message then stands alone.
  OdString text = OdDefaultErrorContext::description();
  if (!m_detail.isEmpty())
    text += OdString(u": ") + m_detail;
  return text;
}

const OdString& OdFileReadErrorContext::damagedPart() const {
  return m_damagedPart;
}

const OdString& OdFileReadErrorContext::fileVersion() const {
  return m_fileVersion;
}

namespace {

// The first non-empty text that `field` gives of a file read context in the error's chain.
OdString fileReadFact(const OdError& error,
                      const OdString& (OdFileReadErrorContext::*field)() const) {
  // Holding the first context keeps the whole chain alive while the loop walks it by raw pointers.
  const OdSmartPtr<OdErrorContext> first = error.context();
  // Contexts of other kinds and those with an empty field are passed over. If the newest read
  // error names no part and the one before it names "page map", the result is "page map".
  for (const OdErrorContext* context = first.get(); context; context = context->getPreviousError())
    if (const auto* read = dynamic_cast<const OdFileReadErrorContext*>(context))
      if (!(read->*field)().isEmpty())
        return (read->*field)();
  return OdString();
}

} // namespace

OdString odrxDamagedFilePart(const OdError& error) {
  // Each fact is searched for separately, so the part and the version may come from different
  // contexts of one chain.
  return fileReadFact(error, &OdFileReadErrorContext::damagedPart);
}

OdString odrxRefusedFileVersion(const OdError& error) {
  return fileReadFact(error, &OdFileReadErrorContext::fileVersion);
}

OdError_NotThatKindOfClassContext::OdError_NotThatKindOfClassContext(
    const OdString& objectClassName, const OdString& wantedClassName)
    : m_objectClassName(objectClassName), m_wantedClassName(wantedClassName) {}

OdString OdError_NotThatKindOfClassContext::description() const {
  // The message is looked up under a different code from the one code() returns, since this text
  // takes the two class names as arguments.
  return requireSystemServices().formatMessage(eObjectOfClassCantBeCastTo, m_objectClassName,
                                               m_wantedClassName);
}

OdResult OdError_NotThatKindOfClassContext::code() const {
  return eNotThatKindOfClass;
}
