#pragma once
// OdError: the engine's exception, a value holding a counted error context.
// Throw by value, catch const OdError&.

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/SmartPtr.h"

class OdString;
class OdRxClass;
class OdErrorContext; // runtime/objects/OdErrorContext.h

class OdError {
public:
  // A default context for the code (no previous error).
  explicit OdError(OdResult code);
  // A user context with the text; code 312 ("Extended error").
  explicit OdError(const OdString& message);
  // Takes a context built by another subsystem.
  explicit OdError(const OdSmartPtr<OdErrorContext>& context);
  OdError(const OdError& other);
  OdError& operator=(const OdError& other);
  ~OdError();

  OdResult code() const;
  // The context's text, then "\n Previous error: " and the text of each previous context, nearest
  // first.
  OdString description() const;
  OdSmartPtr<OdErrorContext> context() const;

protected:
  OdSmartPtr<OdErrorContext> m_context;
};

class OdError_FileException : public OdError {
public:
  OdError_FileException(OdResult code, const OdString& fileName);

protected:
  explicit OdError_FileException(const OdSmartPtr<OdErrorContext>& context);
};

// Code 57 with the file name.
class OdError_FileNotFound : public OdError_FileException {
public:
  explicit OdError_FileNotFound(const OdString& fileName);
};

// Code 28.
class OdError_InvalidIndex : public OdError {
public:
  OdError_InvalidIndex();
};

// Code 38.
class OdError_InvalidKey : public OdError {
public:
  OdError_InvalidKey();
};

// Code 68.
class OdError_InvalidVariantType : public OdError {
public:
  OdError_InvalidVariantType();
};

// Code 63: an object could not be cast to the wanted class. Its context keeps both class names.
class OdError_NotThatKindOfClass : public OdError {
public:
  OdError_NotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* wantedClass);
};

[[noreturn]] void odrxThrowOdError(OdResult code);
// The default of every operation a class does not support: OdError 4 ("Not applicable").
[[noreturn]] void odrxThrowNotApplicable();
