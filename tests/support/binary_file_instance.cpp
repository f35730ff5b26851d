#include "binary_file_instance.h"

#include <gtest/gtest.h>

using Microsoft::WRL::ComPtr;

const LoadedServer& ProcessServer()
{
    // Kept until the program ends, as a client process keeps a server that
    // it uses.
    static const LoadedServer server;
    return server;
}

ComPtr<IBinaryFile> MakeBinaryFile() { return ProcessServer().New<IBinaryFile>(); }

HRESULT CreateBinaryFile(IUnknown* controller, REFIID iid, void** result)
{
    const ComPtr<IClassFactory> factory = ProcessServer().Factory();
    if (!factory) return E_UNEXPECTED;
    return factory->CreateInstance(controller, iid, result);
}
