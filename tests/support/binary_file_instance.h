// Instances of the object for tests, made as a client makes them: through
// the class object of the built DLL, loaded once for the test program.
#pragma once

#include "loaded_server.h"

#include "Brindlemoss.h"

#include <wrl/client.h>

// The built DLL, loaded for the life of the test program.
const LoadedServer& ProcessServer();

// A new standalone object.
Microsoft::WRL::ComPtr<IBinaryFile> MakeBinaryFile();

// IClassFactory::CreateInstance of the program's server: a standalone
// object, or with a controller the inner object of an aggregate.
HRESULT CreateBinaryFile(IUnknown* controller, REFIID iid, void** result);
