// An instance of the object for tests of its methods.
#pragma once

#include "Brindlemoss.h"

#include <wrl/client.h>

Microsoft::WRL::ComPtr<IBinaryFile> MakeBinaryFile();
