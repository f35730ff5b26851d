// The header as a C++ client uses it with each compiler: the interface
// through its table, its GUID through __uuidof, IID_PPV_ARGS.
#include "Brindlemoss.h"

#if !defined(IID_PPV_ARGS)
// Wine's MSVC-compatible headers lack it; the SDK's is this.
template <class T>
void** IID_PPV_ARGS_Helper(T** pp)
{
    return reinterpret_cast<void**>(pp);
}
#define IID_PPV_ARGS(ppType) __uuidof(**(ppType)), IID_PPV_ARGS_Helper(ppType)
#endif

HRESULT CreateAndWrite(BSTR name, BSTR text)
{
    IBinaryFile* file = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_BinaryFile, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&file));
    if (FAILED(hr)) return hr;
    hr = file->WriteString(name, text, UTIL_ENCODE_TYPE_UTF8);
    file->Release();
    return hr;
}

bool TheInterfaceCarriesItsId() { return __uuidof(IBinaryFile) == IID_IBinaryFile; }

int main() { return TheInterfaceCarriesItsId() ? 0 : 1; }
