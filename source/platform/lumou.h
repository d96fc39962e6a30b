// Everything the library expects of the object broker.
#pragma once

#include "iCloneable.h"
#include "iCloneableExternalizable.h"
#include "iExternalizable.h"
#include "iObjectReader.h"
#include "iObjectWriter.h"
#include "lumouTypes.h"
#include "tClass.h"
#include "tClassImplementation.h"
#include "tGUID.h"
#include "tObject.h"
