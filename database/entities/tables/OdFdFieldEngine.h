#pragma once
// The field engine: a registry of evaluator loaders and field reactors that hosts fill, the
// interfaces of evaluators, loaders and reactors, and the result through which an evaluator hands
// back a field's value. The database module publishes one engine under "FieldEngine" in the
// system registry; with no loader registered no field is evaluated.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbField;
class OdFieldValue;
class OdValue;
class OdFdFieldResult;

// Computes the value of one kind of field code (supplied by hosts).
class OdFdFieldEvaluator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFdFieldEvaluator);

public:
  // The evaluator's own id; empty by default.
  virtual OdString evaluatorId() const;
  // The id the evaluator answers for this field; its own id by default.
  virtual OdString evaluatorId(OdDbField* field) const;
  // Called with the field just before it is evaluated.
  virtual OdResult prepareField(OdDbField* field) = 0;
  // Puts the value and the outcome into the result; 0 for success.
  virtual OdResult computeValue(OdDbField* field, OdDbDatabase* database,
                                OdFdFieldResult* result) = 0;
};
using OdFdFieldEvaluatorPtr = OdSmartPtr<OdFdFieldEvaluator>;

// Hands out evaluators (supplied by hosts).
class OdFdFieldEvaluatorLoader : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFdFieldEvaluatorLoader);

public:
  virtual OdFdFieldEvaluator* evaluatorForId(const OdString& evaluatorId) = 0;
  // May fill in the id of the evaluator it answers with.
  virtual OdFdFieldEvaluator* evaluatorForField(OdDbField* field, OdString& evaluatorId) = 0;
};
using OdFdFieldEvaluatorLoaderPtr = OdSmartPtr<OdFdFieldEvaluatorLoader>;

// Told about field evaluation by hosts that listen (supplied by hosts).
class OdFdFieldReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFdFieldReactor);
};
using OdFdFieldReactorPtr = OdSmartPtr<OdFdFieldReactor>;

// The registry of loaders and reactors. Neither list holds a reference on its members: a host
// removes what it added before releasing it.
class OdFdFieldEngine : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFdFieldEngine);

public:
  // Appended unless listed already (compared by pointer).
  virtual void addLoader(OdFdFieldEvaluatorLoader* loader) = 0;
  virtual void removeLoader(OdFdFieldEvaluatorLoader* loader) = 0;
  virtual OdInt32 loaderCount() const = 0;
  // Null for an index at or above the count (or below 0).
  virtual OdFdFieldEvaluatorLoader* loaderAt(OdInt32 index) const = 0;
  // The first answer of the loaders, in order; null when none answers.
  virtual OdFdFieldEvaluator* findEvaluatorById(const OdString& evaluatorId) const = 0;
  virtual OdFdFieldEvaluator* findEvaluatorForField(OdDbField* field,
                                                    OdString& evaluatorId) const = 0;
  virtual void addReactor(OdFdFieldReactor* reactor) = 0;
  virtual void removeReactor(OdFdFieldReactor* reactor) = 0;
};
using OdFdFieldEnginePtr = OdSmartPtr<OdFdFieldEngine>;

// What an evaluation gives back.
class OdFdFieldResult : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFdFieldResult);

public:
  // Null resets the value to an empty one.
  virtual void setValue(const OdValue* value) = 0;
  // Status 2 is success; the error code and message are kept by the field on failure.
  virtual void setEvaluationStatus(OdInt32 status, OdInt32 errorCode = 0,
                                   const OdString& errorMessage = OdString()) = 0;
};

// The engine published as "FieldEngine"; null while the field classes are not registered.
OdFdFieldEnginePtr oddbGetFieldEngine();

// Registers the five engine classes (after the value and field classes) and publishes a new
// engine; the second removes the engine and unregisters them.
void oddbRegisterFieldEngineClasses();
void oddbUnregisterFieldEngineClasses();
