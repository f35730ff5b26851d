// A client process of its own for the fault tests: loads the DLL named on its
// command line as COM would, makes one late-bound and one early-bound call,
// and prints each step's result code, so that the parent sees what a process
// that starts after a change to the registry gets.
#include "Brindlemoss.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    return wide;
}

template <class Function>
Function ExportOf(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

// Arguments: the DLL, a file for the late-bound call, a file for the early-bound one.
int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    HMODULE module = LoadLibraryW(Wide(argv[1]).c_str());
    if (!module) return 4;
    using GetClassObjectExport = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadNowExport = HRESULT(STDAPICALLTYPE*)();
    auto getClassObject = ExportOf<GetClassObjectExport>(module, "DllGetClassObject");
    auto canUnloadNow = ExportOf<CanUnloadNowExport>(module, "DllCanUnloadNow");
    if (!getClassObject || !canUnloadNow) return 5;

    IClassFactory* factory = nullptr;
    IDispatch* dispatch = nullptr;
    if (getClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) return 6;
    const HRESULT created = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    factory->Release();
    if (created != S_OK) return 7;

    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"WriteString")};
    const HRESULT named = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);

    BSTR lateName = SysAllocString(Wide(argv[2]).c_str());
    BSTR earlyName = SysAllocString(Wide(argv[3]).c_str());
    BSTR text = SysAllocString(L"late");
    VARIANT arguments[2];
    arguments[0].vt = VT_BSTR;
    arguments[0].bstrVal = text;
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = lateName;
    DISPPARAMS parameters{arguments, nullptr, 2, 0};
    const HRESULT invoked = dispatch->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                                             nullptr, nullptr);

    IBinaryFile* file = nullptr;
    HRESULT early = dispatch->QueryInterface(IID_IBinaryFile, reinterpret_cast<void**>(&file));
    if (file) {
        SysFreeString(text);
        text = SysAllocString(L"early");
        early = file->WriteString(earlyName, text, UTIL_ENCODE_TYPE_UTF16LE);
        file->Release();
    }
    dispatch->Release();
    const HRESULT unloadable = canUnloadNow();
    SysFreeString(lateName);
    SysFreeString(earlyName);
    SysFreeString(text);
    FreeLibrary(module);
    CoUninitialize();

    std::printf("%08lX %08lX %08lX %08lX\n", static_cast<unsigned long>(named), static_cast<unsigned long>(invoked),
                static_cast<unsigned long>(early), static_cast<unsigned long>(unloadable));
    return 0;
}
