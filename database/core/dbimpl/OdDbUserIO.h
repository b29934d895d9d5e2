#pragma once
// OdDbUserIO: the user IO of commands that work on a drawing: the prompts of OdEdUserIO and a
// point prompt and a selection prompt. The selection set belongs to a higher layer; the prompt
// hands it back as an object the command casts to the set it expects. Commands reach it through
// their context's user IO (a context whose user IO is of another kind cannot give points or
// selections).

#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/EdUserIO.h"

class OdDbUserIO : public OdEdUserIO {
  OD_RX_DECLARE_CLASS(OdDbUserIO);

public:
  // A point: typed or picked; the default when there is one and no answer comes, else
  // OdEdEmptyInput.
  virtual OdGePoint3d getPoint(const OdString& prompt, OdInt32 options = kInpDefault,
                               const OdGePoint3d* defaultValue = nullptr,
                               const OdString& keywords = OdString()) = 0;
  // A selection of objects of the drawing, starting from the preset one when given and kept to
  // what the filter lets through.
  virtual OdRxObjectPtr select(const OdString& prompt, OdInt32 options = kInpDefault,
                               const OdRxObject* preset = nullptr,
                               const OdString& keywords = OdString(),
                               const OdRxObject* filter = nullptr) = 0;
};
